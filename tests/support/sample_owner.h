// The sample shop's owner signed in against a running sample backend process: the API client talks to it and,
// when asked, the product pictures come from it too.
#pragma once

#include "core/images/app_image_url.h"
#include "core/network/api_client.h"
#include "core/storage/app_storage.h"
#include "core/utils/json_value.h"
#include "e2e/sample_backend_process.h"
#include "support/async_test.h"

enum class SamplePictures { FromSample, Untouched };

inline void signInSampleOwner(const SampleBackendProcess &sample, SamplePictures pictures = SamplePictures::FromSample)
{
    ApiClient::instance().setBaseUrlForTesting(sample.baseUrl());
    if (pictures == SamplePictures::FromSample)
        AppImageUrl::setImageHostForTesting(sample.baseUrl() + QStringLiteral("/images"));
    const json::object owner{{"id", 10001},
                             {"user_id", 10001},
                             {"user_type", "boss"},
                             {"nickname", "演示店主"},
                             {"store_id", "store_user_10001"}};
    runTask(AppStorage::saveAuth(QStringLiteral("sample-shop-session-10001"), owner, QStringLiteral("boss")));
}
