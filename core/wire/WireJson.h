#pragma once
// The record mapping of core/json, done straight between records and JSON text, without
// building a JSON tree for the record itself. The envelope codec runs on it: a tree per
// message costs several times the AES work of the same bytes.
//
// Contract: the text written is byte for byte what json::ToJsonText writes, and reading gives
// the value (or an error) that json::FromJsonText gives, with the same rules for names,
// numbers in text, "True"/"False", nulls, unknown and duplicate keys and nesting depth. Only
// the plain cases (text as text, whole numbers, true/false) are read here; every other scalar
// is handed to core/json's readers, so their rules and messages are not repeated. Two
// differences, both on input that is refused anyway: a type error may be reported before a
// syntax error that comes later in the text, and syntax errors say where they are. A
// json::Json member (an envelope's Data) is parsed into a tree.
//
// Not for: duplicate keys in a TextMap being written (written as given; a tree would keep one).
// Pure functions, safe from any thread.
#include "core/wire/WireJsonRead.h"
#include "core/wire/WireJsonWrite.h"
