// The setup entry points the ODBC installer library calls (SQLConfigDataSource, the ODBC
// administrator): a data source of this driver is a name, DefaultDir, CodePage and Description
// under ODBC.INI, in whichever registry part the installer's configuration mode names.
#include <odbcinst.h>

#include <string>
#include <utility>
#include <vector>

#include "odbc/dsn_dialog_win.h"

namespace {

using Attributes = std::vector<std::pair<std::wstring, std::wstring>>;

// "KEY=value\0KEY=value\0\0", as the installer passes them.
Attributes ParseAttributes(const wchar_t* list) {
    Attributes out;
    for (const wchar_t* p = list; p != nullptr && *p != L'\0'; p += wcslen(p) + 1) {
        const std::wstring pair(p);
        const size_t eq = pair.find(L'=');
        if (eq == std::wstring::npos) continue;
        out.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
    }
    return out;
}

const std::wstring* Find(const Attributes& attributes, const wchar_t* key) {
    const std::wstring* found = nullptr;
    for (const auto& [k, v] : attributes)
        if (::lstrcmpiW(k.c_str(), key) == 0) found = &v;
    return found;
}

std::wstring Stored(const std::wstring& dsn, const wchar_t* key) {
    wchar_t buffer[4096] = L"";
    const int n = ::SQLGetPrivateProfileStringW(dsn.c_str(), key, L"", buffer,
                                                static_cast<int>(std::size(buffer)), L"ODBC.INI");
    return std::wstring(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

BOOL Failed(DWORD code, const wchar_t* message) {
    ::SQLPostInstallerErrorW(code, message);
    return FALSE;
}

// The keys this driver reads; any other attribute given is written too, as the caller wrote it.
constexpr const wchar_t* kDsnKeys[] = {L"DefaultDir", L"DBQ", L"CodePage", L"Description"};

BOOL Write(const std::wstring& dsn, const wchar_t* driver, const Attributes& attributes) {
    if (!::SQLValidDSNW(dsn.c_str()))
        return Failed(ODBC_ERROR_INVALID_NAME, L"invalid data source name");
    if (!::SQLWriteDSNToIniW(dsn.c_str(), driver))
        return Failed(ODBC_ERROR_REQUEST_FAILED, L"cannot write the data source");
    for (const auto& [key, value] : attributes) {
        if (::lstrcmpiW(key.c_str(), L"DSN") == 0 || ::lstrcmpiW(key.c_str(), L"Driver") == 0)
            continue;
        if (!::SQLWritePrivateProfileStringW(dsn.c_str(), key.c_str(), value.c_str(), L"ODBC.INI"))
            return Failed(ODBC_ERROR_REQUEST_FAILED, L"cannot write the data source's settings");
    }
    return TRUE;
}

BOOL Configure(HWND parent, WORD request, const wchar_t* driver, const wchar_t* list) {
    Attributes attributes = ParseAttributes(list);
    const std::wstring* dsnGiven = Find(attributes, L"DSN");
    const std::wstring dsn = dsnGiven ? *dsnGiven : std::wstring();
    switch (request) {
        case ODBC_REMOVE_DSN:
            if (dsn.empty()) return Failed(ODBC_ERROR_INVALID_DSN, L"no DSN given");
            if (!::SQLRemoveDSNFromIniW(dsn.c_str()))
                return Failed(ODBC_ERROR_REQUEST_FAILED, L"cannot remove the data source");
            return TRUE;
        case ODBC_ADD_DSN:
        case ODBC_CONFIG_DSN:
            break;
        default:
            return Failed(ODBC_ERROR_INVALID_REQUEST_TYPE, L"unknown request");
    }
    if (parent == nullptr && dsn.empty()) return Failed(ODBC_ERROR_INVALID_DSN, L"no DSN given");
    // Writing a data source replaces it whole: a change keeps the settings it does not name.
    if (request == ODBC_CONFIG_DSN && !dsn.empty())
        for (const wchar_t* key : kDsnKeys)
            if (!Find(attributes, key))
                if (std::wstring old = Stored(dsn, key); !old.empty())
                    attributes.emplace_back(key, std::move(old));
    if (parent == nullptr) return Write(dsn, driver, attributes);

    // With a window: the dialog, filled from what is given or stored.
    auto value = [&](const wchar_t* key) {
        const std::wstring* v = Find(attributes, key);
        return v ? *v : std::wstring();
    };
    dbfodbc::DataSourceFields fields{dsn, value(L"DefaultDir"), value(L"Description")};
    if (fields.folder.empty()) fields.folder = value(L"DBQ");
    if (!dbfodbc::EditDataSource(parent, fields))
        return Failed(ODBC_ERROR_USER_CANCELED, L"cancelled");
    // Renamed: the settings move to the new name.
    if (request == ODBC_CONFIG_DSN && !dsn.empty() &&
        ::lstrcmpiW(dsn.c_str(), fields.name.c_str()) != 0)
        ::SQLRemoveDSNFromIniW(dsn.c_str());
    std::erase_if(attributes, [](const auto& a) {
        return ::lstrcmpiW(a.first.c_str(), L"DefaultDir") == 0 ||
               ::lstrcmpiW(a.first.c_str(), L"DBQ") == 0 ||
               ::lstrcmpiW(a.first.c_str(), L"Description") == 0;
    });
    attributes.emplace_back(L"DefaultDir", fields.folder);
    attributes.emplace_back(L"Description", fields.description);
    return Write(fields.name, driver, attributes);
}

std::wstring Widen(const char* text, int size) {
    if (text == nullptr || size <= 0) return {};
    std::wstring wide(static_cast<size_t>(size), L'\0');
    const int n = ::MultiByteToWideChar(CP_ACP, 0, text, size, wide.data(), size);
    wide.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return wide;
}

// The length of a double-NUL-terminated list, its last NUL included.
int ListLength(const char* list) {
    if (list == nullptr) return 0;
    const char* p = list;
    while (*p != '\0') p += strlen(p) + 1;
    return static_cast<int>(p - list + 1);
}

}  // namespace

extern "C" {

BOOL INSTAPI ConfigDSNW(HWND hwndParent, WORD fRequest, LPCWSTR lpszDriver,
                        LPCWSTR lpszAttributes) {
    try {
        return Configure(hwndParent, fRequest, lpszDriver, lpszAttributes);
    } catch (...) {
        return Failed(ODBC_ERROR_OUT_OF_MEM, L"out of memory");
    }
}

BOOL INSTAPI ConfigDSN(HWND hwndParent, WORD fRequest, LPCSTR lpszDriver, LPCSTR lpszAttributes) {
    try {
        const std::wstring driver =
            lpszDriver ? Widen(lpszDriver, static_cast<int>(strlen(lpszDriver))) : L"";
        const std::wstring list = Widen(lpszAttributes, ListLength(lpszAttributes));
        return Configure(hwndParent, fRequest, driver.c_str(), list.empty() ? L"\0" : list.c_str());
    } catch (...) {
        return Failed(ODBC_ERROR_OUT_OF_MEM, L"out of memory");
    }
}

// Nothing to set up when the driver is installed or removed: it keeps no settings of its own.
BOOL INSTAPI ConfigDriverW(HWND, WORD, LPCWSTR, LPCWSTR, LPWSTR lpszMsg, WORD cbMsgMax,
                           WORD* pcbMsgOut) {
    if (lpszMsg != nullptr && cbMsgMax > 0) lpszMsg[0] = L'\0';
    if (pcbMsgOut != nullptr) *pcbMsgOut = 0;
    return TRUE;
}

BOOL INSTAPI ConfigDriver(HWND, WORD, LPCSTR, LPCSTR, LPSTR lpszMsg, WORD cbMsgMax,
                          WORD* pcbMsgOut) {
    if (lpszMsg != nullptr && cbMsgMax > 0) lpszMsg[0] = '\0';
    if (pcbMsgOut != nullptr) *pcbMsgOut = 0;
    return TRUE;
}

}  // extern "C"
