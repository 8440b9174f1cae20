#pragma once
// The account layer's part of the client's start: the Google sign-out the connection layer runs
// when a registration is refused (NetApp::GoogleSignOut), the change-PIN dialog on every lobby,
// GoogleSignUp, the login panel's Google sign-up, and Logout. Main thread only.
namespace ludo {

class ScreenManager;

// Call once, with the screens registered.
void InstallAccount(ScreenManager& screens);

// Google sign-in through GoogleLogin, then "registeruser" with the account (UName = displayName,
// LoginId = PIN = id, Email, no mobile number, RegisterType GOOGLE); on success the credential
// record {LoginId, Pin} of the returned profile is stored and "_Lobby" loaded. A sign-in that
// gives no account ends silently.
void GoogleSignUp();

// The user's logout (the settings dialog's button): deletes the credential record, signs out of
// Google and loads "_Login" once that has answered (ApplicationManager::Logout).
void Logout();

}  // namespace ludo
