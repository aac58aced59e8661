// The preferences keys of the application core and the shared kit. Keys are case-sensitive and flat;
// each holds one kind of value (text, bool, or a JSON object stored as text).
#pragma once

#include <QLatin1StringView>
#include <QString>

namespace StorageKeys {

// Session snapshot.
inline constexpr QLatin1StringView token{"token"};                 // text; kept in the keychain, not in the file
inline constexpr QLatin1StringView userType{"userType"};           // text
inline constexpr QLatin1StringView userInfo{"userInfo"};           // JSON object
inline constexpr QLatin1StringView userId{"user_id"};              // text
inline constexpr QLatin1StringView storeId{"store_id"};            // text
inline constexpr QLatin1StringView staffId{"staff_id"};            // text
inline constexpr QLatin1StringView staffInfo{"staff_info"};        // JSON object
inline constexpr QLatin1StringView isLoggedIn{"isLoggedIn"};       // bool
inline constexpr QLatin1StringView loginInfo{"loginInfo"};         // JSON object

// Settings, markers and hand-offs.
inline constexpr QLatin1StringView appLang{"app_lang"};                                   // text
inline constexpr QLatin1StringView bootTraceLast{"boot_trace_last"};                      // text
inline constexpr QLatin1StringView privacyConsentAccepted{"privacy_consent_accepted"};    // bool
inline constexpr QLatin1StringView privacyConsentVersion{"privacy_consent_version"};      // text
inline constexpr QLatin1StringView webBridgeInitialRoute{"web_bridge_initial_route"};     // text
inline constexpr QLatin1StringView pendingQuickActionType{"pending_app_quick_action_type_v1"}; // text
inline constexpr QLatin1StringView storeName{"store_name"};                               // text
inline constexpr QLatin1StringView financeDebugLast{"finance_debug_last"};                // JSON object
inline constexpr QLatin1StringView financeDebugHttp{"finance_debug_http"};                // JSON object
inline constexpr QLatin1StringView cacheFinanceList{"cache_finance_list_v2"};             // JSON object
inline constexpr QLatin1StringView justLoggedOut{"justLoggedOut"};                        // bool
inline constexpr QLatin1StringView needRefreshInventory{"needRefreshInventory"};          // bool
inline constexpr QLatin1StringView needRefreshHome{"needRefreshHome"};                    // bool
inline constexpr QLatin1StringView needRefreshProducts{"needRefreshProducts"};            // bool
inline constexpr QLatin1StringView needRefreshShop{"needRefreshShop"};                    // bool
inline constexpr QLatin1StringView needRefreshTonghangquan{"needRefreshTonghangquan"};    // bool
inline constexpr QLatin1StringView needRefreshCustomers{"needRefreshCustomers"};          // bool
inline constexpr QLatin1StringView needRefreshSuppliers{"needRefreshSuppliers"};          // bool
inline constexpr QLatin1StringView needRefreshFinance{"needRefreshFinance"};              // bool
inline constexpr QLatin1StringView needRefreshStaff{"needRefreshStaff"};                  // bool
inline constexpr QLatin1StringView needRefreshRepairs{"needRefreshRepairs"};              // bool
inline constexpr QLatin1StringView needRefreshRecycles{"needRefreshRecycles"};            // bool
inline constexpr QLatin1StringView needRefreshStocktake{"needRefreshStocktake"};          // bool
inline constexpr QLatin1StringView pendingScanOutbound{"pending_scan_outbound_v1"};       // JSON list
inline constexpr QLatin1StringView receiptPrintData{"receipt_print_data"};                // JSON object, time-stamped
inline constexpr QLatin1StringView selectedSupplier{"selectedSupplier"};                  // JSON object
inline constexpr QLatin1StringView cacheDashboard{"cache_dashboard_v1"};                  // JSON object
inline constexpr QLatin1StringView qiniuCdnDomain{"qiniu_cdn_domain"};                    // text
inline constexpr QLatin1StringView qiniuCdnDomains{"qiniu_cdn_domains"};                  // text, joined by ","
inline constexpr QLatin1StringView networkImageCachePathIndex{"network_image_cache_path_index_v1"}; // JSON object
inline constexpr QLatin1StringView cacheProfileUpdateHint{"cache_profile_update_hint_v2"};          // JSON object

// Per-user and per-endpoint forms: the base key, "_", and the suffix.
inline QString withSuffix(QLatin1StringView base, const QString &suffix)
{
    return QString(base) + QLatin1Char('_') + suffix;
}
inline QString financeDebugHttpFor(const QString &endpoint) { return withSuffix(financeDebugHttp, endpoint); }
inline QString cacheFinanceListFor(const QString &userId) { return withSuffix(cacheFinanceList, userId); }
inline QString cacheDashboardFor(const QString &userId) { return withSuffix(cacheDashboard, userId); }

} // namespace StorageKeys
