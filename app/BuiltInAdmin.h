#pragma once

// User name, role name and cipher suffix of the built-in administrator account.
constexpr char kBuiltInAdminName[] = "qirnu";
