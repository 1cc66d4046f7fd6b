/*
 * Builds, as compile-time constants, the tables that describe the server's automation interfaces.
 * Parameter lists feed the method lists, those feed one description per interface, and the type
 * library gathers the three descriptions. The proxies look up DISPIDs here by method name, and the
 * manager hands its table to the dispatch helpers beside its own list of adapters. A changed name,
 * order or parameter kind therefore has to be matched in the interface, the proxy and the
 * adapters.
 */
#include "dbserver/server/db_interfaces.h"

namespace {

using enum ValueKind;
using enum Direction;

// kOut means that what the caller's slot held is ignored, not freed; the proxy nulls it before the
// call. The getters below use kInOut instead, where the old string travels along and is replaced.
constexpr ParameterDescription kLookupKey[] = {
    {"bstrMasterKey", kBstr, kIn}, {"bstrKey", kBstr, kIn}, {"pbstrValue", kBstr, kOut}};
constexpr ParameterDescription kCreateKey[] = {
    {"bstrMasterKey", kBstr, kIn}, {"bstrKey", kBstr, kIn}, {"bstrValue", kBstr, kIn}};
constexpr ParameterDescription kDeleteKey[] = {{"bstrMasterKey", kBstr, kIn}, {"bstrKey", kBstr, kIn}};
// The VARIANT is kInOut because its old content is emptied before the array is stored.
constexpr ParameterDescription kListKeyValues[] = {
    {"bstrMasterKey", kBstr, kIn}, {"bstrKey", kBstr, kIn}, {"pvarValues", kVariant, kInOut}};
constexpr ParameterDescription kUpdateDBInfo[] = {
    {"bstrMasterKey", kBstr, kIn}, {"bstrTitle", kBstr, kIn}, {"bstrOwner", kBstr, kIn}};
constexpr ParameterDescription kCreate[] = {
    {"bstrLocation", kBstr, kIn}, {"bstrMasterKey", kBstr, kIn}, {"pdwErrorInfo", kUI4, kInOut}};
constexpr ParameterDescription kConnect[] = {{"bstrLocation", kBstr, kIn}, {"bstrMasterKey", kBstr, kIn}};
constexpr ParameterDescription kChangePassword[] = {{"bstrOldKey", kBstr, kIn}, {"bstrNewKey", kBstr, kIn}};
constexpr ParameterDescription kGetOwner[] = {{"pbstrOwner", kBstr, kInOut}};
constexpr ParameterDescription kSetOwner[] = {{"bstrOwner", kBstr, kIn}};
constexpr ParameterDescription kGetDBName[] = {{"pbstrName", kBstr, kInOut}};
constexpr ParameterDescription kSetDBName[] = {{"bstrName", kBstr, kIn}};
// Shared by the two date getters, whose parameters are the same.
constexpr ParameterDescription kGetDate[] = {{"pbstrDate", kBstr, kInOut}};
constexpr ParameterDescription kCreateLink[] = {
    {"bstrMasterKey", kBstr, kIn}, {"bstrKey", kBstr, kIn}, {"bstrPath", kBstr, kIn}};
constexpr ParameterDescription kAuthenticate[] = {{"bstrMasterKey", kBstr, kIn}};
constexpr ParameterDescription kLookupLink[] = {
    {"bstrMasterKey", kBstr, kIn}, {"bstrKey", kBstr, kIn}, {"pbstrPath", kBstr, kOut}};

// Vtable order; DISPIDs 6 and 12 are unused.
constexpr MethodDescription kConnectionMethods[] = {
    {"Test", 1, {}},
    {"LookupKey", 2, kLookupKey},
    {"CreateKey", 3, kCreateKey},
    {"DeleteKey", 4, kDeleteKey},
    {"Commit", 5, {}},
    {"ListKeyValues", 7, kListKeyValues},
    {"CloseKey", 8, {}},
    {"UpdateDBInfo", 9, kUpdateDBInfo},
    {"Create", 10, kCreate},
    {"Connect", 11, kConnect},
    {"Close", 13, {}},
    {"ChangePassword", 14, kChangePassword},
    {"GetOwner", 15, kGetOwner},
    {"SetOwner", 16, kSetOwner},
    {"GetDBName", 17, kGetDBName},
    {"SetDBName", 18, kSetDBName},
    {"GetLastModifiedStr", 19, kGetDate},
    {"GetLastAccessedDateStr", 20, kGetDate},
    {"CreateLink", 21, kCreateLink},
    {"Authenticate", 22, kAuthenticate},
    {"LookupLink", 23, kLookupLink},
};

// Shared by ConnectToDatabase and CreateDatabase. The order is the one in which the manager proxy
// packs its arguments, and the last entry names the interface that the returned dispatch pointer
// stands for.
constexpr ParameterDescription kOpen[] = {
    {"bstrPath", kBstr, kIn},
    {"bstrMasterKey", kBstr, kIn},
    {"pdwErrorInfo", kUI4, kInOut},
    {"pdwCookie", kUI4, kInOut},
    {"pDBConnection", kDispatch, kInOut, &IDBConnection::kIid}};
// bSave is a plain number, not a VARIANT_BOOL: 1 asks for saving, while -1 does not.
constexpr ParameterDescription kFreeDatabase[] = {{"dwCookie", kUI4, kIn}, {"bSave", kI4, kIn}};

constexpr MethodDescription kManagerMethods[] = {
    {"ConnectToDatabase", 1, kOpen},
    {"CreateDatabase", 2, kOpen},
    {"FreeDatabase", 3, kFreeDatabase},
    {"Test", 4, {}},
};

// Neither event has parameters, so a sink learns that something happened but has to ask the
// connection for details.
constexpr MethodDescription kEventMethods[] = {
    {"DatabaseChanged", DISPID_DatabaseChanged, {}},
    {"DatabaseLogoutNow", DISPID_DatabaseLogoutNow, {}},
};

constexpr const InterfaceDescription* kLibraryInterfaces[] = {
    &kDBConnectionDescription, &kDBObjMgrDescription, &kDBConnectionEventsDescription};

}  // namespace

// The extern declarations in the header give these constants external linkage; without them, const
// at namespace scope would keep each one local to this file.
const InterfaceDescription kDBConnectionDescription{"IDBConnection", IDBConnection::kIid, kConnectionMethods};
const InterfaceDescription kDBObjMgrDescription{"IDBObjMgr", IDBObjMgr::kIid, kManagerMethods};
const InterfaceDescription kDBConnectionEventsDescription{"_IDBConnectionEvents", _IDBConnectionEvents::kIid,
                                                          kEventMethods, InterfaceKind::kDispatchOnly};
// The registry shows a type library by its help string.
const TypeLibraryDescription kTKDBSvrLibrary{"TKDBSvr 1.0 Type Library", LIBID_TKDBSVRLib, 1, 0,
                                             kLibraryInterfaces};
