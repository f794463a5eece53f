// The local level server over real HTTP: the day files, and 404 for every other path, for names
// that try to leave the folder and for links that do.
#include "level_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>

#include "platform/platform_test_support.h"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(LevelServer, ServesDayFilesAndAnswers404ToEverythingElse) {
    rf::test::TempDataFolder folder;
    const fs::path root = folder.root() / "levels";
    write(root / "01032020", R"({"ballCount":100})");
    write(root / "sub" / "02032020", "nested");
    write(folder.outside() / "secret", "outside");
    write(root / "12345678" / "x", "a folder named like a day");
    fs::create_symlink(folder.outside() / "secret", root / "03032020");
    write(root / "inner", "inside");
    fs::create_symlink(root / "inner", root / "04032020");  // a link that stays inside is fine
    write(root / "05032020", std::string(rowfall::LevelServer::kMaxFileBytes + 1, 'x'));
    // Links out of the folder that a loose "inside" check would let through: into a sibling
    // whose name starts like the root's, and to files as deep as the root or deeper.
    write(folder.root() / "levels-old" / "secret", "outside, next door");
    fs::create_symlink(folder.root() / "levels-old" / "secret", root / "06032020");
    write(folder.root() / "levelsx", "outside, as deep as the root");
    fs::create_symlink(folder.root() / "levelsx", root / "07032020");
    write(folder.root() / "other" / "deeper" / "file", "outside, deeper than the root");
    fs::create_symlink(folder.root() / "other" / "deeper" / "file", root / "08032020");
    // A level of exactly the size allowed is served.
    const std::string largest = std::string(rowfall::LevelServer::kMaxFileBytes, ' ');
    write(root / "10032020", largest);

    rowfall::LevelServer server(root);
    const std::optional<int> port = server.bind("127.0.0.1", 0);
    ASSERT_TRUE(port);
    server.listenInBackground();
    httplib::Client client("127.0.0.1", *port);

    auto day = client.Get("/dailychallenge/01032020");
    ASSERT_TRUE(day);
    EXPECT_EQ(day->status, 200);
    EXPECT_EQ(day->body, R"({"ballCount":100})");
    EXPECT_EQ(day->get_header_value("Content-Type"), "application/json");
    auto inner = client.Get("/dailychallenge/04032020");
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->body, "inside");
    auto full = client.Get("/dailychallenge/10032020");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->status, 200);
    EXPECT_EQ(full->body.size(), largest.size());

    const char* refused[] = {
        "/dailychallenge/03032020",         // a link out of the folder
        "/dailychallenge/06032020",         // a link into a sibling folder named like the root
        "/dailychallenge/07032020",         // a link to a file beside the root
        "/dailychallenge/08032020",         // a link to a file deeper than the root, elsewhere
        "/dailychallenge/05032020",         // too big to be a level
        "/dailychallenge/12345678",         // a folder
        "/dailychallenge/09092020",         // missing
        "/dailychallenge/0103202",          // seven digits
        "/dailychallenge/010320200",        // nine digits
        "/dailychallenge/../secret",        // traversal
        "/dailychallenge/..%2Fsecret",      // traversal, encoded
        "/dailychallenge/%2e%2e/secret",    // traversal, encoded dots
        "/dailychallenge/sub/02032020",     // a sub-folder
        "/dailychallenge/",                 // listing
        "/dailychallenge",                  // listing
        "/",                                // listing
        "/01032020",                        // not under dailychallenge
        "/dailychallenge/01032020/",        // trailing slash
        "/dailychallenge/01032020?x=/../",  // query tricks still name the day only
    };
    for (const char* path : refused) {
        SCOPED_TRACE(path);
        auto r = client.Get(path);
        ASSERT_TRUE(r);
        if (std::string(path).find('?') != std::string::npos) {
            EXPECT_EQ(r->status, 200);  // the query is not part of the path
            continue;
        }
        EXPECT_EQ(r->status, 404);
        EXPECT_EQ(r->body.find("outside"), std::string::npos);
    }
    auto post = client.Post("/dailychallenge/01032020", "x", "text/plain");
    ASSERT_TRUE(post);
    EXPECT_NE(post->status, 200);
    server.stop();
}

TEST(LevelServer, ATakenPortIsReportedNotServed) {
    rf::test::TempDataFolder folder;
    rowfall::LevelServer first(folder.root());
    const std::optional<int> port = first.bind("127.0.0.1", 0);
    ASSERT_TRUE(port);
    rowfall::LevelServer second(folder.root());
    EXPECT_FALSE(second.bind("127.0.0.1", *port));
}

}  // namespace
