// The one rule for which picture shows a user: read from the stored user record by the main window's avatar, the
// start-up warm-up of the avatar cache and the settings page.
#pragma once

#include <QString>
#include <boost/json.hpp>

// The remote picture of `user`: the first filled of "avatar", "avatar_url", "avatarUrl", "headimgurl", "head_img",
// "photo" (empty text and "null" in any letter case count as missing), made https ("//host/..." and "http://"
// both become "https://"), with "v=<version>" appended when the record names a version ("avatar_updated_at",
// "avatar_version", "avatarVersion") so that a new picture under the same address is fetched again. Anything
// that is not an http(s) address after that gives "".
QString profileAvatarUrl(const boost::json::object &user);

// Whether the local copy of a just-picked avatar is still being uploaded: the first of "avatar_local_pending",
// "avatarLocalPending" that is present and not null decides (true, a non-zero number, "1", "true", "yes").
bool isProfileAvatarLocalPending(const boost::json::object &user);

// What to show: the local copy ("avatar_local_path", "avatarLocalPath") when that file exists and its upload is
// pending or there is no remote picture; otherwise profileAvatarUrl; "" when there is neither.
QString profileAvatarSource(const boost::json::object &user);
