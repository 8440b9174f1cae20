#pragma once
// The text forms of the record mapping: straight between records and JSON text, without
// building a JSON tree for the record itself (json::ToJsonText and json::FromJsonText run on
// it; the envelope codec too). A tree per message costs several times the AES work of the
// same bytes.
//
// Contract: the text written is byte for byte what json::Dump(json::ToJson(...)) writes
// (a TextMap that repeats a key gets the tree's form), and reading gives the value that
// json::FromJson(json::Parse(...)) gives, with the same rules for names, numbers in text,
// "True"/"False", nulls, unknown and duplicate keys and nesting depth. Only the plain cases
// (text as text, whole numbers, true/false) are read here; every other scalar is handed to the
// tree readers, so their rules and messages are not repeated. The cursor's errors differ in two
// ways, both on input that is refused anyway: a type error may be reported before a syntax
// error that comes later in the text, and syntax errors say where they are (FromJsonText gives
// the tree reader's errors). A json::Json member (an envelope's Data) is parsed into a tree.
//
// Pure functions, safe from any thread.
#include "core/json/JsonTextRead.h"
#include "core/json/JsonTextWrite.h"
