// The sample shop's owner signed in against a running sample backend process: the API client talks to it and the
// product pictures come from it too (never from the build's image host, outside this machine). The fixture sets
// the image host back when its test ends.
#pragma once

#include "core/images/app_image_url.h"
#include "core/network/api_client.h"
#include "core/storage/app_storage.h"
#include "core/utils/json_value.h"
#include "e2e/sample_backend_process.h"
#include "support/async_test.h"

inline void signInSampleOwner(const SampleBackendProcess &sample)
{
    ApiClient::instance().setBaseUrlForTesting(sample.baseUrl());
    AppImageUrl::setImageHostForTesting(sample.baseUrl() + QStringLiteral("/images"));
    const json::object owner{{"id", 10001},
                             {"user_id", 10001},
                             {"user_type", "boss"},
                             {"nickname", "演示店主"},
                             {"store_id", "store_user_10001"}};
    runTask(AppStorage::saveAuth(QStringLiteral("sample-shop-session-10001"), owner, QStringLiteral("boss")));
}
