// Cost of the preferences' durability: every PreferenceManager write saves the file (temp file,
// fsync, rename), and the PIN records are sealed with AES-256-GCM on the way.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "app/PreferenceManager.h"
#include "platform/store/SecretStore.h"

namespace {

std::filesystem::path BenchFolder() {
    std::random_device rd;
    auto p = std::filesystem::temp_directory_path() / ("ludo-bench-prefs-" + std::to_string(rd()));
    std::filesystem::create_directories(p);
    return p;
}

// One switch write with ~20 keys in the file (a typical signed-in user).
void BM_PreferenceWriteSaved(benchmark::State& state) {
    auto folder = BenchFolder();
    ludo::PreferenceManager::Open(folder);
    ludo::PreferenceManager::InitDefaultSetting();
    ludo::TableInfoModel table;
    ludo::PreferenceManager::SetTableInfo(table);
    int on = 0;
    for (auto _ : state) ludo::PreferenceManager::SetChatStatus(on++ % 2 ? ludo::EnableStatus::ENABLE : ludo::EnableStatus::DISABLE);
    ludo::PreferenceManager::Close();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PreferenceWriteSaved)->Unit(benchmark::kMicrosecond);

void BM_SealAndUnsealProfile(benchmark::State& state) {
    auto folder = BenchFolder();
    ludo::SecretStore secrets(folder / "secret.key");
    std::string profile(520, 'x');  // the size of a UserProfileModel's JSON
    for (auto _ : state) {
        auto sealed = secrets.Seal(profile, "pk_user_profile");
        benchmark::DoNotOptimize(secrets.Unseal(*sealed, "pk_user_profile"));
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SealAndUnsealProfile)->Unit(benchmark::kMicrosecond);

}  // namespace
