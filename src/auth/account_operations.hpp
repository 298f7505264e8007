#pragma once
// The account commands' bodies: each loads the store, makes its one change, saves the whole store
// under the account lock, and only then writes its log line.

#include <string>
#include <string_view>
#include <vector>

#include "app/app_handle.hpp"
#include "auth/account_store.hpp"
#include "base/error.hpp"

namespace hadrel {

Expected<std::vector<AuthProfile>> auth_list_accounts(const AppHandle& app, AccountFile& accounts);

// A new local account, appended and made active; "DUPLICATE_NICKNAME" when a stored name equals
// the trimmed one but for ASCII letter case.
Expected<AuthProfile> auth_add_account(const AppHandle& app, AccountFile& accounts, std::string_view username);

// Renames the active account (no duplicate test); when activeUuid names no account nothing
// changes and the first account is given.
Expected<AuthProfile> auth_rename_active(const AppHandle& app, AccountFile& accounts, std::string_view username);

// Makes the account with exactly this uuid active (saved even when it already is).
Expected<AuthProfile> auth_select_account(const AppHandle& app, AccountFile& accounts, std::string_view uuid);

// Removes every account with exactly this uuid; refused with "LAST_ACCOUNT" while the store holds
// fewer than two accounts, whatever the uuid.
Expected<std::vector<AuthProfile>> auth_remove_account(const AppHandle& app, AccountFile& accounts, std::string_view uuid);

}  // namespace hadrel
