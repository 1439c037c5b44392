// The bake's writes are all or nothing: a bake killed part way, by a signal the build tool never sees,
// leaves nothing half made that a later build would take for finished.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
const fs::path Scripts = KORVAMEL_BAKE_SCRIPTS;

class BakeScripts : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("korvamel-bake-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // Runs a shell line with the cache of the bake unset; its exit status.
    static int Run(const std::string& line) {
        const int status =
            std::system(("env -u KORVAMEL_BAKE_CACHE bash -c '" + line + "' 2>/dev/null").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string Read(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // A recipe program that writes two files into its folder; with BAKE_DIE set it writes the second one
    // only half, and then it and the script that runs it are killed.
    fs::path Recipe() {
        const fs::path program = root / "bake_meat";
        std::ofstream(program) << "#!/usr/bin/env bash\n"
                               << "mkdir -p \"$1/meat\"\n"
                               << "echo first > \"$1/meat/a.mesh\"\n"
                               << "printf half > \"$1/meat/b.png\"\n"
                               << "[ -z \"${BAKE_DIE:-}\" ] || kill -KILL $PPID $$\n"
                               << "echo \" and the rest\" >> \"$1/meat/b.png\"\n";
        fs::permissions(program, fs::perms::owner_all);
        return program;
    }
    std::string RunRecipe(const fs::path& program, bool dies = false) const {
        return std::string(dies ? "BAKE_DIE=1 " : "") + (Scripts / "run-recipe").string() + " " +
               program.string() + " " + (root / "assets").string() + " " +
               (root / "stamps" / "meat.baked").string();
    }

    fs::path root;
};

TEST_F(BakeScripts, AKilledFileBakeLeavesTheOldFileAndNoPartBehind) {
    const fs::path output = root / "assets" / "logo" / "icon.png";
    fs::create_directories(output.parent_path());
    std::ofstream(output) << "old picture";
    // The command writes half its output, then it and the script are killed.
    EXPECT_NE(Run((Scripts / "write-whole").string() + " " + output.string() +
                  " bash -c \"printf half > \\$0; kill -KILL \\$PPID \\$\\$\" @out@"),
              0);
    EXPECT_EQ(Read(output), "old picture");

    EXPECT_EQ(Run((Scripts / "write-whole").string() + " " + output.string() +
                  " bash -c \"printf new-picture > \\$0\" @out@"),
              0);
    EXPECT_EQ(Read(output), "new-picture");
    EXPECT_EQ(std::distance(fs::directory_iterator(output.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(BakeScripts, AKilledRecipeKeepsNothingAndTheNextBakeIsWhole) {
    fs::create_directories(root / "stamps");
    const fs::path recipe = Recipe();
    EXPECT_NE(Run(RunRecipe(recipe, true)), 0);
    EXPECT_FALSE(fs::exists(root / "stamps" / "meat.baked"));
    EXPECT_FALSE(fs::exists(root / "assets" / "meat" / "b.png"));
    EXPECT_EQ(Run(RunRecipe(recipe)), 0);
    EXPECT_TRUE(fs::exists(root / "stamps" / "meat.baked"));
    EXPECT_EQ(Read(root / "assets" / "meat" / "b.png"), "half and the rest\n");

    // A folder kept under the program's digest without the mark of a finished bake (as a stopped bake of
    // an older build left them) is baked again, not copied.
    fs::remove_all(root / "assets");
    fs::remove_all(root / "stamps");
    fs::create_directories(root / "stamps");
    std::string digest;
    {
        FILE* pipe = ::popen(("sha256sum " + recipe.string() + " | cut -c1-16").c_str(), "r");
        char text[32] = {};
        ASSERT_TRUE(pipe && std::fgets(text, sizeof text, pipe));
        ::pclose(pipe);
        digest = std::string(text).substr(0, 16);
    }
    const fs::path half = root / "stamps" / "cache" / ("bake_meat-" + digest);
    fs::create_directories(half / "meat");
    std::ofstream(half / "meat" / "b.png") << "half";

    EXPECT_EQ(Run(RunRecipe(recipe)), 0);
    EXPECT_TRUE(fs::exists(root / "stamps" / "meat.baked"));
    EXPECT_EQ(Read(root / "assets" / "meat" / "a.mesh"), "first\n");
    EXPECT_EQ(Read(root / "assets" / "meat" / "b.png"), "half and the rest\n");
    EXPECT_FALSE(fs::exists(root / "assets" / ".whole"));
    for (const auto& entry : fs::recursive_directory_iterator(root / "assets"))
        EXPECT_EQ(entry.path().string().find(".part."), std::string::npos) << entry.path();
}

}  // namespace
