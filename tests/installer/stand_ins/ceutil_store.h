// Where the CEUTIL stand-in keeps the service settings, so that tests can seed and read them:
// under HKEY_CURRENT_USER, a key per service root ("Root9\Objects\<object>", and for a
// partnership "Root3\<profile number in 8 hex digits>\..."), and the partnerships as DWORD
// values "0", "1", ... of the key "Partnerships", in enumeration order.
#pragma once

constexpr char kCeUtilStoreKey[] = "Software\\Tallomat\\CEUTIL stand-in";
constexpr char kCeUtilPartnershipsKey[] = "Software\\Tallomat\\CEUTIL stand-in\\Partnerships";
// Names the file that the Application Manager stand-in writes its command line to; without it,
// the stand-in shows what it was handed.
constexpr char kAppManagerRecordVariable[] = "TALLOMAT_APPMGR_RECORD";
