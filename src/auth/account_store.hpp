#pragma once
// The offline accounts in "auth.json": the records, reading with repair and upgrade, writing, and
// the active account. Nothing is kept in memory: every operation reads the file anew.

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/app_handle.hpp"
#include "base/error.hpp"
#include "json/json.hpp"

namespace hadrel {

struct AuthProfile {
    std::string username;
    std::string uuid;
    std::string provider;
    bool premium = false;

    static constexpr std::string_view json_name = "AuthProfile";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("username", &AuthProfile::username), field("uuid", &AuthProfile::uuid),
                          field("provider", &AuthProfile::provider), field("premium", &AuthProfile::premium)};
    }
    friend bool operator==(const AuthProfile&, const AuthProfile&) = default;
};

struct AccountStore {
    std::string activeUuid;
    std::vector<AuthProfile> accounts;

    static constexpr std::string_view json_name = "AccountStore";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("activeUuid", &AccountStore::activeUuid), field("accounts", &AccountStore::accounts)};
    }
    friend bool operator==(const AccountStore&, const AccountStore&) = default;
};

// What "auth.json" may hold: a store, or the older file of one account.
struct StoredAuth : json::TwoForm<AccountStore, AuthProfile> {
    using TwoForm::TwoForm;
    static constexpr std::string_view json_name = "StoredAuth";
};

// "auth.json" as the program shares it: its lock, held by every account operation from its read of
// the file to its write, so that overlapping commands neither lose a change nor make two different
// fresh stores. Only an AccountStoreLock takes it. The program's one lives in AppState.
class AccountFile {
    friend class AccountStoreLock;
    std::mutex mutex_;
};

// Held from an operation's read of the file to its write; load and save ask for it, so no path
// reaches the file without it.
class AccountStoreLock {
public:
    explicit AccountStoreLock(AccountFile& file) : lock_(file.mutex_) {}
    AccountStoreLock(const AccountStoreLock&) = delete;
    AccountStoreLock& operator=(const AccountStoreLock&) = delete;

private:
    std::lock_guard<std::mutex> lock_;
};

// The app data directory joined with "auth.json"; creates nothing. "PATH_ERROR" when the
// directory cannot be found.
Expected<std::filesystem::path> auth_file_path(const AppHandle& app);

// The store with at least one account. A missing, unreadable or empty file is replaced by a fresh
// store with the one account "Player"; the older one-account form is upgraded; both are saved.
// A file that does not read is first moved to "auth.json.damaged" (one WARN line names it); when
// it cannot be moved, that failure is returned and the file stays.
// A readable store is returned as read and not written.
Expected<AccountStore> load_account_store(const AppHandle& app, const AccountStoreLock& held);

// Writes the whole store, pretty, through a temporary file moved over "auth.json".
Expected<void> save_account_store(const AppHandle& app, const AccountStore& store, const AccountStoreLock& held);

// The first account whose uuid is activeUuid, else the first account. The store must hold one.
AuthProfile active_profile_or_default(const AccountStore& store);

// Removes the stale temporaries (host::remove_stale_temporaries) of "auth.json" in the app data
// directory. Reads the folder only; every failure is ignored.
void remove_stale_account_temporaries(const AppHandle& app);

// Loads the store under the account lock and gives its active account.
Expected<AuthProfile> auth_active_profile(const AppHandle& app, AccountFile& accounts);

}  // namespace hadrel
