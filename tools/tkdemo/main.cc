// A walk through the database engine: creates a database with the wizard's example
// data, shows its tree and its raw file, changes the password and shows the backup.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "dbserver/engine/db_connection.h"
#include "platform/base/text.h"
#include "platform/com/safearray.h"

namespace {

// The only password the database is created with; it goes out of use at ChangePassword, and main
// later shows what opening with it then gives.
constexpr char16_t kPassword[] = u"demo-password-1";
constexpr char16_t kNewPassword[] = u"new-demo-password-2";

// The example data a new database can start with.
constexpr std::pair<const char16_t*, const char16_t*> kExampleKeys[] = {
    {u"Userdata/My Adresses/Home/Address Line #1", u"123 Main Street"},
    {u"Userdata/My Adresses/Home/City", u"Seattle"},
    {u"Userdata/My Adresses/Home/E-Mail (default)", u"someone@example.com"},
    {u"Userdata/My Adresses/Home/Zip Code", u"12345-1234"},
    {u"Userdata/My Adresses/Home/Phone (area code)", u"1 (123) 123-1234"},
    {u"Userdata/My Bank/Debit Card/CC#", u"1234 XXXX XXXX XXXX"},
    {u"Userdata/My Bank/Debit Card/~DETAILS~", u"The exiration date is: 10/2006"},
    {u"Userdata/My Bank/Credit Card/CC#", u"1234 XXXX XXXX XXXX"},
    {u"Userdata/My Bank/Credit Card/~DETAILS~", u"The exiration date is: 10/2006"},
};

std::string Narrow(std::u16string_view text) { return Utf16ToUtf8(text); }

// Passes success through silently, so main can chain calls in conditions. The cast to unsigned is
// for %X: a failed HRESULT is negative, and E_FAIL, for example, prints as 0x80004005.
bool Check(HRESULT hr, const char* what) {
  if (SUCCEEDED(hr)) return true;
  std::fprintf(stderr, "%s failed: 0x%X\n", what, static_cast<unsigned>(hr));
  return false;
}

// A file that cannot be opened gives an empty string, not an error. Binary mode keeps the bytes as
// they are on disk.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Prints the keys below `path`, deciphered, one per line, indented by depth.
void PrintTree(CDBConnection& db, const char16_t* master, const std::u16string& path, int depth) {
  // A failed listing prints nothing for this path and ends this branch of the recursion; the
  // caller goes on with its next row.
  VARIANT listing;
  BStr master_text(master), key(path);
  if (FAILED(db.ListKeyValues(master_text.Get(), key.Get(), &listing))) return;
  // The upper bound is the last index, not a count, hence <= in the loop. Starting from -1 lets
  // the loop run zero times if the call supplies no bound.
  LONG last = -1;
  SafeArrayGetUBound(listing.parray, 1, &last);
  for (LONG row = 0; row <= last; ++row) {
    BStr name, flags;
    // Each index pair is {row, column}: column 0 holds the key's name, column 1 its flags.
    LONG name_at[2] = {row, 0}, flags_at[2] = {row, 1};
    SafeArrayGetElement(listing.parray, name_at, name.Receive());
    SafeArrayGetElement(listing.parray, flags_at, flags.Receive());
    std::u16string child = path + u"/" + std::u16string(name.View());
    // Two spaces per level: main prints "Userdata" itself at the margin and starts at depth 1, so
    // "My Bank" is indented by two and "Debit Card" by four.
    std::string line(2 * depth, ' ');
    line += Narrow(name.View());
    BStr value;
    // A key without a value still gets its line with the flags; just the = part is left out.
    if (SUCCEEDED(db.LookupKey(master_text.Get(), BStr(child).Get(), value.Receive())) && !value.IsNull())
      line += " = \"" + Narrow(value.View()) + "\"";
    std::printf("%s  [flags %s]\n", line.c_str(), Narrow(flags.View()).c_str());
    // The full path is handed down, not the bare name, because both database calls take paths that
    // begin at "Userdata".
    PrintTree(db, master, child, depth + 1);
  }
  // Each level of the recursion has its own listing and frees it here, after the last row has been
  // read.
  VariantClear(&listing);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tkdemo FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  const std::string location = (folder / "MyTKDB.xml").string();
  std::printf("Database: %s\nPassword: %s\n\n", location.c_str(), Narrow(kPassword).c_str());

  CDBConnection db;
  BStr where = BStr::FromUtf8(location), master(kPassword);
  DWORD error_info = 0;
  // The order matters: Connect opens the database that Create has just made, and || skips it when
  // Create fails.
  if (!Check(db.Create(where.Get(), master.Get(), &error_info), "Create") ||
      !Check(db.Connect(where.Get(), master.Get()), "Connect")) {
    return 1;
  }
  db.SetOwner(BStr(u"Demo User").Get());
  for (auto [key, value] : kExampleKeys) {
    // Only the full paths of the lowest keys are passed; no separate call makes parents such as
    // "Userdata/My Bank".
    if (!Check(db.CreateKey(master.Get(), BStr(key).Get(), BStr(value).Get()), "CreateKey")) return 1;
  }
  if (!Check(db.Commit(), "Commit")) return 1;

  std::printf("== The tree, deciphered with the password\nUserdata\n");
  PrintTree(db, kPassword, u"Userdata", 1);
  std::printf("\n== The raw file (%s)\n%s\n", location.c_str(), ReadAll(location).c_str());

  // master keeps the old password after this call, which the attempt to reopen below relies on.
  if (!Check(db.ChangePassword(master.Get(), BStr(kNewPassword).Get()), "ChangePassword")) return 1;
  std::printf("\n== Password changed to: %s\n", Narrow(kNewPassword).c_str());
  for (const auto& entry : std::filesystem::directory_iterator(folder / "Backups")) {
    std::printf("Backup left: %s\nIts first 300 bytes:\n%s...\n", entry.path().c_str(),
                ReadAll(entry.path()).substr(0, 300).c_str());
  }

  CDBConnection reopened;
  // The result is printed instead of going through Check, because a refusal is the expected
  // outcome and must not end the program.
  HRESULT old_key = reopened.Connect(where.Get(), master.Get());
  std::printf("\nOpening with the old password: 0x%X (DBE_BAD_PASSWORD)\n", static_cast<unsigned>(old_key));
  if (!Check(reopened.Connect(where.Get(), BStr(kNewPassword).Get()), "Connect with the new password")) return 1;
  BStr owner;
  reopened.GetOwner(owner.Receive());
  std::printf("Opened with the new password; owner \"%s\"\nUserdata\n", Narrow(owner.View()).c_str());
  PrintTree(reopened, kNewPassword, u"Userdata", 1);
  return 0;
}
