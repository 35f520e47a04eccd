// The download budget of the art: the models under assets/models and every
// model or texture file elsewhere in the source tree stay within 40 MB
// together, so the game a player fetches (and the repository a developer
// clones) stays small as the art grows. Headless and cheap: it sums file sizes.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kArtBudgetBytes = 40ull * 1024 * 1024;

bool isArt(const fs::path& p) {
    static constexpr std::array<std::string_view, 17> kinds{
        ".glb",  ".gltf", ".bin", ".obj", ".fbx",  ".png", ".jpg",   ".jpeg", ".ktx",
        ".ktx2", ".dds",  ".tga", ".bmp", ".webp", ".hdr", ".basis", ".exr"};
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(kinds.begin(), kinds.end(), ext) != kinds.end();
}

struct ArtFiles {
    std::uintmax_t bytes = 0;
    std::vector<std::string> listed;  // "path: bytes", for the failure message
};

// Everything under assets/models (the model files and whatever they bring
// along) and the model and texture files elsewhere under `root`; build folders
// (those holding a CMakeCache.txt) and hidden folders are not the repository's.
ArtFiles artUnder(const fs::path& root) {
    ArtFiles out;
    const fs::path models = root / "assets" / "models";
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path& p = it->path();
        if (it->is_directory()) {
            if (p.filename().string().starts_with(".") || fs::exists(p / "CMakeCache.txt"))
                it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file()) continue;
        const bool model = p.string().starts_with(models.string() + "/");
        if (!model && !isArt(p)) continue;
        out.bytes += it->file_size();
        out.listed.push_back(fs::relative(p, root).string() + ": " +
                             std::to_string(it->file_size()));
    }
    return out;
}

TEST(ArtBudget, ModelsAndTexturesStayWithinFortyMegabytes) {
    const fs::path root = IH_SOURCE_DIR;
    ASSERT_TRUE(fs::is_directory(root / "assets" / "models")) << root;
    const ArtFiles art = artUnder(root);
    // A models folder of pointers (an unfetched large-file store) would pass for
    // nothing: the art is there, in bytes.
    EXPECT_GT(art.bytes, 100u * 1024) << "the models folder holds almost nothing";
    std::printf("art: %zu files, %.2f MB of %.0f MB\n", art.listed.size(),
                static_cast<double>(art.bytes) / (1024.0 * 1024.0),
                static_cast<double>(kArtBudgetBytes) / (1024.0 * 1024.0));
    if (art.bytes > kArtBudgetBytes) {
        std::string files;
        for (const std::string& f : art.listed) files += "\n  " + f;
        ADD_FAILURE() << "models and textures take " << art.bytes << " bytes, over "
                      << kArtBudgetBytes << ":" << files;
    }
}

}  // namespace
