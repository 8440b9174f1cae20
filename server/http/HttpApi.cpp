// HttpApi: the start-up check, the device report, the KYC and picture uploads and the pictures
// (pages in Pages.cpp).
#include "server/http/HttpApi.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/json/Json.h"
#include "core/wire/HttpRecords.h"
#include "core/wire/RpcWalletRecords.h"
#include "server/ServerConfig.h"
#include "server/http/HttpPages.h"
#include "server/http/Uploads.h"
#include "server/rpc/KycRecords.h"
#include "server/rpc/KycUploadTokens.h"
#include "server/hub/WebServer.h"
#include "server/storage/Storage.h"

namespace ludo::server {

namespace {

using Env = std::shared_ptr<const HttpApiEnv>;
using http_api::Log;
using http_api::Now;
using http_api::Offload;

// The first two limits count characters and are widened to bytes in IsPlainText; the device limit
// is compared with the byte length directly.
constexpr size_t kMaxNameChars = 100;
constexpr size_t kMaxAddressChars = 500;
constexpr size_t kMaxDeviceText = 256;

// Builds the common JSON envelope. Success or refusal is carried by Status in the body, and no
// HTTP error code is set here. In the handlers below, Reply is this function and the lower-case
// reply is the callback that sends its result.
HttpResponse Reply(std::string method, bool status, std::string_view message, json::Json data = nullptr) {
    RpcResponseModel r;
    r.Method = std::move(method);
    r.Status = status;
    r.Message = std::string(message);
    r.Data = std::move(data);
    return HttpResponse::Json(json::ToJsonText(r));
}

// A missing field and a blank one both come back empty, so callers need only one check.
// Surrounding white space is dropped: for "  42 " b stops at 2 and e at 4, giving "42". The casts
// in the loops matter because std::isspace is undefined for negative char values.
std::string Field(const HttpRequest& request, std::string_view name) {
    const std::string* value = request.Form(name);
    if (!value) return {};
    size_t b = 0, e = value->size();
    while (b < e && std::isspace(static_cast<unsigned char>((*value)[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>((*value)[e - 1]))) --e;
    return value->substr(b, e - b);
}

// A user id as the store makes them: decimal digits.
bool IsUserId(std::string_view text) {
    // Twenty digits is the length of the largest unsigned 64-bit number. The id stays text, so
    // nothing can overflow here.
    if (text.empty() || text.size() > 20) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Plain text without control characters, 1..maxChars bytes of valid-looking input.
bool IsPlainText(std::string_view text, size_t maxChars) {
    // A character takes up to four bytes in UTF-8, so a limit of 100 admits 400 bytes; short
    // characters may therefore exceed the nominal count. Bytes from 0x80 up pass the loop, which
    // lets non-English names through, while tab and carriage return are refused along with the
    // other control characters.
    if (text.empty() || text.size() > maxChars * 4) return false;
    for (unsigned char c : text)
        if (c < 0x20 && c != '\n') return false;
    return true;
}

// ---- start-up and device report --------------------------------------------------------------

HttpResponse Authorize(const HttpApiEnv& env, const HttpRequest&) {
    // The whole start-up record comes from the configuration; a null MaintenanceModel means none.
    return Reply("authorize", true, "", json::ToJson(env.config->Startup));
}

// Checks only the length of each listed field. An absent field reads as empty and passes; 256
// bytes are accepted and 257 refused.
HttpResponse UpdateDeviceInfo(const HttpApiEnv& env, const HttpRequest& request) {
    for (const char* name : {"UserId", "Installer", "DeviceModel", "DeviceName", "Os", "Width", "Height", "AppVersion"}) {
        const std::string value = Field(request, name);
        if (value.size() > kMaxDeviceText) return Reply("update-device-info", false, "Invalid device info!");
    }
    return Reply("update-device-info", true, "Device info updated");
}

// ---- KYC -------------------------------------------------------------------------------------

void SubmitKyc(const HttpApiEnv& env, const HttpRequest& request, const WebServer::Reply& reply) {
    // The checks run from cheap to costly: identity, upload token, account, texts, earlier record,
    // then the pictures. Files are written only after these have passed, and the record is saved
    // last, so it names only files that are already stored. Each path calls reply exactly once.
    constexpr const char* kMethod = "Kyc";
    auto refuse = [&](std::string_view message) { reply(Reply(kMethod, false, message)); };
    const std::string userId = Field(request, "UserId");
    if (!IsUserId(userId)) return refuse(http_msg::kUnauthorized);
    // When no sign-in check is configured the form is refused, not let through.
    if (!env.isSignedInOnline || !env.isSignedInOnline(userId)) return refuse(http_msg::kSignInFirst);
    // The form names its user by id only: it counts when it carries the one-use token that
    // user's own signed-in connection was given ("getkycuploadtoken").
    if (!env.kycTokens || !env.kycTokens->Take(Field(request, "UploadToken"), userId, Now(env))) {
        Log(env, "http: refused a KYC form without its sender's upload token");
        return refuse(http_msg::kUnauthorized);
    }
    // The one-use token has been taken by now, so a client refused from here on needs a new one
    // before it tries again. An error means the lookup failed; an empty result means there is no
    // such user.
    auto user = env.storage->FindUserById(userId);
    if (!user) {
        Log(env, "http: kyc: " + user.error());
        return refuse(http_msg::kFailed);
    }
    if (!*user) return refuse(http_msg::kUnauthorized);

    const std::string name = Field(request, "Name");
    const std::string address = Field(request, "Address");
    if (!IsPlainText(name, kMaxNameChars) || !IsPlainText(address, kMaxAddressChars))
        return refuse("Please fill the details!");

    // Read before the pictures, so a user whose record is closed to changes gets that answer
    // without any picture being decoded.
    auto existing = env.storage->GetKyc(userId);
    if (!existing) {
        Log(env, "http: kyc: " + existing.error());
        return refuse(http_msg::kFailed);
    }
    if (*existing) {
        // Compared in lower case, so "Rejected" and "rejected" are alike. Only a rejected or empty
        // status lets a new form replace the record; any other unknown status counts as pending,
        // which keeps it from being overwritten.
        const std::string status = ToLower((*existing)->KycStatus);
        if (status == "approved") return refuse(http_msg::kKycApproved);
        if (!status.empty() && status != "rejected") return refuse(http_msg::kKycPending);
    }

    // The record starts as pending, and its three picture names stay empty until the files are
    // stored; the clean-up below depends on that.
    KycModel kyc;
    kyc.UserId = userId;
    kyc.Name = name;
    kyc.Address = address;
    kyc.KycStatus = "pending";
    // Ties a form field to the member of kyc that receives its stored name. The pointers lead into
    // the local kyc, so it must stay in place until the names are filled in.
    struct Document {
        const char* field;
        std::string* storedName;
    };
    const Document documents[] = {{"PanCard", &kyc.PanCard},
                                  {"AdhaarCardFront", &kyc.AdhaarCardFront},
                                  {"AdhaarCardBack", &kyc.AdhaarCardBack}};
    // All three are read before any is stored, so a bad third picture leaves no files behind.
    std::string pictures[3];
    // The index links pictures to documents, so both keep the same order. The refusal starts with
    // the field name to show which picture was at fault.
    for (size_t i = 0; i < 3; ++i) {
        auto bytes = ReadPictureField(request, documents[i].field, env.maxKycPictureBytes);
        if (!bytes) return refuse(std::string(documents[i].field) + ": " + bytes.error());
        pictures[i] = std::move(*bytes);
    }
    // Removes what this request has stored so far. If the third picture fails, the first two names
    // are set and their files go, while the third is still empty and is skipped.
    auto forget = [&] {
        for (const auto& d : documents)
            if (!d.storedName->empty()) RemoveStoredPicture(env.dataDir, kKycFolder, *d.storedName);
    };
    for (size_t i = 0; i < 3; ++i) {
        auto stored = StorePicture(env.dataDir, kKycFolder, pictures[i]);
        if (!stored) {
            Log(env, "http: kyc: " + stored.error());
            forget();
            return refuse(http_msg::kFailed);
        }
        *documents[i].storedName = *stored;  // a private file name, never an address
    }
    // Without a saved record nothing would refer to the three new files, so they are removed
    // before the refusal.
    if (auto saved = env.storage->PutKyc(kyc, Now(env)); !saved) {
        Log(env, "http: kyc: " + saved.error());
        forget();
        return refuse(http_msg::kFailed);
    }
    reply(Reply(kMethod, true, http_msg::kKycSubmitted, json::ToJson(KycReplyOf(kyc, userId))));
}

// ---- profile picture -------------------------------------------------------------------------

void UploadProfilePic(const HttpApiEnv& env, const HttpRequest& request, const WebServer::Reply& reply) {
    // Here the account's Guid is the proof of identity, in place of the upload token that the KYC
    // form needs. The picture is stored first and the profile is pointed at it afterwards, so a
    // profile does not name a file that was never written.
    constexpr const char* kMethod = "UploadProfilePic";
    auto refuse = [&](std::string_view message) { reply(Reply(kMethod, false, message)); };
    const std::string userId = Field(request, "UserId");
    const std::string guid = Field(request, "Guid");
    // An empty Guid is refused at once; otherwise a blank field would match an account whose own
    // Guid is empty.
    if (!IsUserId(userId) || guid.empty()) return refuse(http_msg::kUnauthorized);
    auto user = env.storage->FindUserById(userId);
    if (!user) {
        Log(env, "http: picture: " + user.error());
        return refuse(http_msg::kFailed);
    }
    // An unknown user and a wrong Guid get the same answer, so the reply does not reveal which ids
    // exist. The null test must come first, since the comparison dereferences the user.
    if (!*user || !json::EqualsIgnoreCase(guid, (*user)->Guid)) {
        Log(env, "http: refused a picture upload naming another account");
        return refuse(http_msg::kUnauthorized);
    }
    auto bytes = ReadPictureField(request, "ProfilePic", env.maxProfilePictureBytes);
    if (!bytes) return refuse(bytes.error());
    auto stored = StorePicture(env.dataDir, kProfileFolder, *bytes);
    if (!stored) {
        Log(env, "http: picture: " + stored.error());
        return refuse(http_msg::kFailed);
    }
    // The parts are joined without a separator, so BaseUrl has to end in a slash. The rest of the
    // address matches the GET route for profile pictures registered below.
    const std::string url = env.config->Contact.BaseUrl + "uploads/profile/" + *stored;
    ProfileChange change;
    change.PPic = url;
    change.Now = Now(env);
    auto updated = env.storage->UpdateProfile(userId, change);
    // Either the storage failed or it declined the change; error() is read only in the first case,
    // where there is one.
    if (!updated || !updated->accepted()) {
        Log(env, "http: picture: the profile was not updated" + (updated ? std::string() : ": " + updated.error()));
        return refuse(http_msg::kFailed);
    }
    reply(Reply(kMethod, true, http_msg::kPictureUpdated, json::ToJson(UploadMediaModel{url, url, userId})));
}

// ---- stored pictures -------------------------------------------------------------------------

void ServePicture(const HttpApiEnv& env, std::string_view folder, const HttpRequest& request,
                  const WebServer::Reply& reply) {
    // The path must start with this prefix, which the routes see to: substr throws when the path
    // is shorter. What remains is the requested name, and it is resolved by the Find functions
    // rather than joined to a folder here.
    const std::string prefix = "/uploads/" + std::string(folder) + "/";
    const std::string_view name = std::string_view(request.path).substr(prefix.size());
    // Banners are looked up with the content folder as well as the data folder, profile pictures
    // in the data folder only.
    auto file = folder == kBannerFolder ? FindBannerPicture(env.dataDir, env.config->ContentDir, name)
                                        : FindStoredPicture(env.dataDir, folder, name);
    if (!file) return reply(HttpResponse::Text(404, "Not found."));
    std::ifstream in(*file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // A file that fails to open, for example because it vanished after the lookup, leaves the
    // stream failed without end-of-file and is answered with 500.
    if (!in && !in.eof()) return reply(HttpResponse::Text(500, "The picture could not be read."));
    HttpResponse r;
    // The type follows the file name: a name ending in .png is sent as PNG, any other as JPEG.
    r.contentType = std::string(PictureContentType(name.ends_with(".png") ? PictureType::Png : PictureType::Jpeg));
    r.body = bytes.str();
    // 86400 seconds is one day, during which browsers and shared caches may reuse the picture
    // without asking again.
    r.headers.emplace_back("Cache-Control", "public, max-age=86400");
    reply(std::move(r));
}

// ---- update package ----------------------------------------------------------------------------

// The self-update package the start-up reply advertises ({BaseUrl}download/ludo.apk): one fixed
// file of the data folder, so no part of the request names a path.
void ServeUpdatePackage(const HttpApiEnv& env, const HttpRequest&, const WebServer::Reply& reply) {
    // The whole package is read into memory before it is sent, so each download in progress holds
    // a copy of its own.
    const std::filesystem::path file = env.dataDir / kUpdatePackagePath;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return reply(HttpResponse::Text(404, "Not found."));
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in && !in.eof()) {
        Log(env, "http: the update package could not be read");
        return reply(HttpResponse::Text(500, "The package could not be read."));
    }
    HttpResponse r;
    r.contentType = "application/vnd.android.package-archive";
    r.body = bytes.str();
    // The address stays the same when the package is replaced, so caches must check with the
    // server before reusing a stored copy.
    r.headers.emplace_back("Cache-Control", "no-cache");
    reply(std::move(r));
}

// ---- revealed hands --------------------------------------------------------------------------

// GET /api/hand/<HandId>: the seed, rolls, moves and ranks of a finished match, so anyone can
// replay its dice. Unknown or unfinished hands (and anything that is not a hand id) are 404.
void ServeHand(const HttpApiEnv& env, const HttpRequest& request, const WebServer::Reply& reply) {
    constexpr std::string_view prefix = "/api/hand/";
    const std::string_view id = std::string_view(request.path).substr(prefix.size());
    // An id is exactly 64 lower-case hexadecimal digits; upper case is refused as well. Testing
    // this first keeps malformed ids away from the storage.
    const bool wellFormed = id.size() == 64 && std::all_of(id.begin(), id.end(), [](char c) {
                                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                            });
    if (!wellFormed) return reply(HttpResponse::Text(404, "Not found."));
    // Three outcomes: an error gives 500, an empty result 404, and a value is the finished JSON
    // text, which is moved into the reply without being parsed again.
    auto hand = env.storage->GetFinishedHand(id);
    if (!hand) {
        Log(env, "http: a hand could not be read: " + hand.error());
        return reply(HttpResponse::Text(500, "Internal server error."));
    }
    if (!*hand) return reply(HttpResponse::Text(404, "Not found."));
    reply(HttpResponse::Json(std::move(**hand)));
}

}  // namespace

// Moves the options into one shared, read-only environment. Each route's lambda holds its own
// reference, so the environment lives as long as any route or running request needs it.
void RegisterHttpApi(WebServer& server, HttpApiEnv options) {
    Env env = std::make_shared<const HttpApiEnv>(std::move(options));
    // These two answer directly, as they use neither storage nor files. The handlers that do are
    // registered with RouteAsync and handed to Offload.
    server.Route("POST", "/api/authorize", [env](const HttpRequest& r) { return Authorize(*env, r); });
    server.Route("POST", "/api/update-device-info", [env](const HttpRequest& r) { return UpdateDeviceInfo(*env, r); });
    server.RouteAsync("POST", "/api/Kyc",
                      [env](HttpRequest r, WebServer::Reply reply) { Offload(env, std::move(r), std::move(reply), SubmitKyc); });
    server.RouteAsync("POST", "/api/UploadProfilePic", [env](HttpRequest r, WebServer::Reply reply) {
        Offload(env, std::move(r), std::move(reply), UploadProfilePic);
    });
    server.RouteAsync("GET", "/uploads/profile/*", [env](HttpRequest r, WebServer::Reply reply) {
        // Offload's handler takes no folder argument, so a small lambda without captures fixes the
        // folder for each of the two picture routes.
        Offload(env, std::move(r), std::move(reply),
                [](const HttpApiEnv& e, const HttpRequest& q, const WebServer::Reply& a) { ServePicture(e, kProfileFolder, q, a); });
    });
    server.RouteAsync("GET", "/uploads/banners/*", [env](HttpRequest r, WebServer::Reply reply) {
        Offload(env, std::move(r), std::move(reply),
                [](const HttpApiEnv& e, const HttpRequest& q, const WebServer::Reply& a) { ServePicture(e, kBannerFolder, q, a); });
    });
    server.RouteAsync("GET", "/download/ludo.apk", [env](HttpRequest r, WebServer::Reply reply) {
        Offload(env, std::move(r), std::move(reply), ServeUpdatePackage);
    });
    server.RouteAsync("GET", "/api/hand/*", [env](HttpRequest r, WebServer::Reply reply) {
        Offload(env, std::move(r), std::move(reply), ServeHand);
    });
    RegisterHttpPages(server, env);
    // Routes that read a body say how much; every other route takes none. A picture may come as
    // Base64 in a URL-encoded field (4/3, then up to 3 bytes a character): room for 4 times its
    // size, so a picture just over its limit still gets the readable refusal.
    constexpr size_t kFormSlack = 64 * 1024;  // field names, texts and multipart headers
    // Three picture bytes become four Base64 characters, each up to three bytes long when
    // percent-encoded: 12 bytes for 3, hence the factor 4. A limit of 1 MiB allows a body of 4 MiB
    // plus 64 KiB.
    auto encoded = [](size_t pictureBytes) { return 4 * pictureBytes + kFormSlack; };
    server.SetBodyLimit("POST", "/api/authorize", kFormSlack);
    server.SetBodyLimit("POST", "/api/update-device-info", kFormSlack);
    server.SetBodyLimit("POST", "/api/UploadProfilePic", encoded(env->maxProfilePictureBytes));
    // One KYC form carries three pictures, so it gets three times the room, slack included.
    server.SetBodyLimit("POST", "/api/Kyc", 3 * encoded(env->maxKycPictureBytes));
    RegisterPaymentRoutes(server, env);
    // The payment forms carry text only, so the slack alone is enough. A new POST route with a
    // body needs a limit of its own here too.
    for (const char* path : {"/pay", "/pay/", "/api/payment/callback"}) server.SetBodyLimit("POST", path, kFormSlack);
}

}  // namespace ludo::server
