#pragma once
// The records of the two platform sign-in facilities: `User`, the JSON answer of the Google
// sign-in plugin, and `FbUserProfileModel`, the profile a Facebook login yields.
#include <string>
#include <vector>

#include "core/json/Json.h"

namespace ludo {

struct User {
    std::string id;
    bool status = false;
    std::string event_name;
    std::string error;
    std::string email;
    std::string displayName;
    std::string givenName;
    std::string familyName;
    std::string photoUrl;
    std::string expirationTime;
    std::string obfuscatedIdentifier;
    std::vector<std::string> grantedScopes;
};
LUDO_RECORD(User, id, status, event_name, error, email, displayName, givenName, familyName, photoUrl, expirationTime,
            obfuscatedIdentifier, grantedScopes)

struct FbUserProfileModel {
    std::string UserId;
    std::string FirstName;
    std::string LastName;
    std::string ProfileUrl;
    std::string Email;
};
LUDO_RECORD(FbUserProfileModel, UserId, FirstName, LastName, ProfileUrl, Email)

}  // namespace ludo
