#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "TestSupport.h"

namespace {

struct Inspection {
    std::string out;
    int status;
};

// Runs the inspector on the arguments, from the shared test data directory.
Inspection inspect(const std::string& args) {
    std::string command = std::string("cd '" VT_SHARED_TESTDATA "' && '" VT_BUILD_DIR
                                      "/bin/vellatrox-inspect' ") + args + " 2>/dev/null";
    Inspection r;
    std::FILE* p = popen(command.c_str(), "r");
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) r.out.append(buffer, n);
    r.status = WEXITSTATUS(pclose(p));
    return r;
}

}  // namespace

TEST(Inspect, ObjectAndSceneFactsOneLineEach) {
    Inspection r = inspect("lightwave/bluewithcylindrictexz.lwo lightwave/ballcone.lws");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "format: lwob\n"
              "points: 8\n"
              "polygons: 6\n"
              "polygons_over_3: 6\n"
              "surfaces: 1\n"
              "surface[0]: name=Test colour=0x0080C0 transparency=0 flags=0x00 mask=1 "
              "image=C:\\Users\\ACG\\Desktop\\ASSIMP\\r35\\test\\models\\3DS\\IMAGE2.jpg\n"
              "\n"
              "format: lws\n"
              "objects: 2\n"
              "object[0]: file=greenball.lwo keys=1\n"
              "object[1]: file=redcone.lwo keys=3\n"
              "lights: 1\n"
              "camera_keys: 3\n");
}

TEST(Inspect, PicturesAsDeclaredAndDecoded) {
    TempDir dir;
    std::string png = dir.file("earth.png");
    Inspection r = inspect("--png '" + png + "' pcx/gimp_earth_257x129.pcx pcx/im_earth_512x256.pcx");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "format: pcx\nwidth: 257\nheight: 129\nrgb_md5: aa23926208882c30d1b5841fe974ee95\n\n"
              "format: pcx\nwidth: 512\nheight: 256\nrgb_md5: 5eb408aa4a8329716e38eb7b26d1b8e7\n");
    std::FILE* f = std::fopen(png.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char header[24];
    ASSERT_EQ(std::fread(header, 1, 24, f), 24u);
    std::fclose(f);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 1, 3), "PNG");
    EXPECT_EQ(header[19], 257 & 0xFF);  // width, big-endian in IHDR
}

TEST(Inspect, ModuleAsTheDeviceLessPlayerPlaysIt) {
    Inspection r = inspect("xm/zb-tnt.xm");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "format: xm\norders: 13\nchannels: 8\nduration: 92.160\n");
}

TEST(Inspect, ScriptsListWhatTheReadersRead) {
    TempDir dir;
    std::string sync = dir.file("part.snc"), time = dir.file("show.tsc");
    std::FILE* f = std::fopen(sync.c_str(), "w");
    std::fputs("zmv syncscript\n2 16 cut\n0 0 flash\n1 4 FLASH\n", f);
    std::fclose(f);
    f = std::fopen(time.c_str(), "w");
    std::fputs("ZMV TIMESCRIPT\n1\n0\n12.5\n", f);
    std::fclose(f);
    Inspection r = inspect("'" + sync + "' '" + time + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "format: syncscript\nevents: 3\n"
              "event[0]: order=0 row=0 action=flash\n"
              "event[1]: order=1 row=4 action=flash\n"
              "event[2]: order=2 row=16 action=cut\n\n"
              "format: timescript\nentries: 1\nentry[0]: start=0 end=12.5\n");
}

TEST(Inspect, UnreadableFilesAreErrorsWithAFailingStatus) {
    TempDir dir;
    std::string cut = dir.file("cut.lwo");
    std::system(("head -c 300 '" VT_SHARED_TESTDATA "/lightwave/greenball.lwo' > '" + cut + "'").c_str());
    Inspection r = inspect("/nonexistent.lwo '" + cut + "' lightwave/redcone.lwo");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.rfind("error: /nonexistent.lwo: cannot open it: No such file or directory\n", 0), 0u)
        << r.out;
    EXPECT_NE(r.out.find("cut.lwo: chunk PNTS at offset 26 runs past the end of the file\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("\n\nformat: lwob\npoints: 26\n"), std::string::npos);  // goes on
}
