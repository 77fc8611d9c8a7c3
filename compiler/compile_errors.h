// Message keys of the compile errors the front end reports. The texts belong
// to the message table; the parser stores only the key and its named values.
#pragma once

inline constexpr const char* XCE_SYNTAX = "XCE1001";              // something required is missing
inline constexpr const char* XCE_EXPECTED = "XCE1002";            // "required", "char"
inline constexpr const char* XCE_FLOAT_SUFFIX = "XCE1010";        // identifier character after a float
inline constexpr const char* XCE_TEXT_NOT_CLOSED = "XCE1011";     // source ends inside a quoted text
inline constexpr const char* XCE_BAD_EXPONENT = "XCE1014";        // exponent without digits
inline constexpr const char* XCE_INT_SUFFIX = "XCE1015";          // "n": identifier character after an integer
inline constexpr const char* XCE_BAD_PERCENT = "XCE1017";         // "%" literal with an unknown delimiter
inline constexpr const char* XCE_COMMENT_NOT_CLOSED = "XCE1021";  // source ends inside "/*"
inline constexpr const char* XCE_SPACING = "XCE1028";             // spacing against precedence
