#pragma once
// Constant: the app's compiled-in names: the screens and the stored-preference keys, plus the
// few app-wide flags that the product keeps beside them. Other modules add their own constants
// here when they belong to the app as a whole.
#include <string_view>

namespace ludo {

struct Constant {
    // Screens, compared by exact name.
    static constexpr std::string_view SCENE_SPLASH = "_Splash";
    static constexpr std::string_view SCENE_LOGIN = "_Login";
    static constexpr std::string_view SCENE_LOBBY = "_Lobby";
    static constexpr std::string_view SCENE_GAME = "_Game";

    // Stored preferences (see PreferenceManager).
    static constexpr std::string_view pk_scale_ratio = "pk_scale_ratio";
    static constexpr std::string_view pk_user_cred = "pk_user_cred";
    static constexpr std::string_view pk_user_profile = "pk_user_profile";
    static constexpr std::string_view pk_gift_list = "pk_gift_list";
    static constexpr std::string_view pk_game_data = "pk_game_data";
    static constexpr std::string_view pk_players_game_data = "pk_players_game_data";
    static constexpr std::string_view pk_enable_audio = "pk_enable_audio";
    static constexpr std::string_view pk_enable_bg_audio = "pk_enable_bg_audio";
    static constexpr std::string_view pk_enable_vibration = "pk_enable_vibration";
    static constexpr std::string_view pk_enable_chat = "pk_enable_chat";
    static constexpr std::string_view pk_init_default_setting = "pk_init_default_setting";
    static constexpr std::string_view pk_fcm_token = "pk_fcm_token";

    // Whether the next notice reply may open the notice dialog (true at process start).
    static inline bool IsShowNotice = true;

    Constant() = delete;
};

}  // namespace ludo
