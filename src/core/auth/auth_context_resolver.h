// The acting user id and store id that pages and services send to the backend. The stored session answers
// at once; only when the user id (or a required store id) is missing and a token is stored does the resolver
// reload the user record from the backend, a few times with growing pauses. Staff accounts get their rights
// refreshed first. Keeps no state; concurrent calls do not share work.
//
//   const ResolvedAuthContext auth = co_await AuthContextResolver::resolve({.requireStoreId = true});
//   if (!auth.hasStoreId()) ...
#pragma once

#include <QString>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

struct ResolvedAuthContext {
    QString userId;  // the boss's id for a staff account; empty when none is found
    QString storeId; // "store_user_<userId>" whenever the user id is known
    boost::json::object userInfo;

    bool hasStoreId() const { return !storeId.isEmpty(); }
};

struct AuthResolveOptions {
    int maxAttempts = 4;
    bool requireStoreId = false;
    std::chrono::milliseconds retryDelay{220}; // the pause after attempt n is n times this
};

class AuthContextResolver
{
public:
    AuthContextResolver() = delete;

    // Never fails. (Inside a coroutine, pass the options as a named value: GCC 12 mishandles braced
    // temporaries in co_await expressions.)
    static QCoro::Task<ResolvedAuthContext> resolve(AuthResolveOptions options = {});
    // The stored session only; no network.
    static ResolvedAuthContext readLocal();

    // Tests: how the pauses between attempts are waited (null: a timer).
    using Sleeper = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
    static void setSleeperForTesting(Sleeper sleeper);

private:
    static QCoro::Task<void> refreshUserInfoFromServer();
};
