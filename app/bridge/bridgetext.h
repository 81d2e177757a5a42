#pragma once
// Errors, texts and numbers of the agent bridge.
//
// Every failure the bridge detects travels as a BridgeError whose text is the upper-case code,
// ": " and an English sentence; the request loop turns it into the response's error object.
// Texts cross the bridge as UTF-8 and live in the documents as code page 936 (CString); numbers
// given as text are read as plain decimal literals, never by the user's locale.
#include "CString.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

class CVor_Armix;
#include <string>

class BridgeError : public std::runtime_error
{
public:
    BridgeError(const std::string& code, const std::string& message)
        : std::runtime_error(code + ": " + message), m_code(code)
    {
    }
    const std::string& code() const { return m_code; }

private:
    std::string m_code;
};

[[noreturn]] void throwBridgeError(const char* code, const char* message);

// The member `name` of `object` as a non-empty string; else INVALID_ARGUMENT with the name.
std::string requireString(const nlohmann::json& object, const char* name);

// UTF-8 to code page 936: refuses invalid UTF-8 and zero bytes (INVALID_UTF8) and any character
// that code page 936 cannot hold exactly (UNSUPPORTED_CHARACTER); never substitutes.
CString utf8ToAnsi(const std::string& text);
// Code page 936 to UTF-8, up to the first zero byte; never fails.
std::string ansiToUtf8(const CString& text);

// One finite decimal number within [minimum, maximum] (whole when `integral`): leading white
// space is skipped, the rest must be the literal and nothing else. No hexadecimal, no infinity,
// no units, no locale.
double parseFiniteNumber(const std::string& text, double minimum, double maximum, bool integral);

// An ordinary bar: not tapered, in no bar group, not of shape-reference kind 2, not a truss bar.
// Only ordinary bars get computed values and editable cells through the bridge; a missing bar is
// not ordinary.
bool isOrdinaryBar(const CVor_Armix* bar);
