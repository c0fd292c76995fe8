// vellatrox-hostile-seeds OUT: writes hand-made hostile inputs into OUT/<target>/, one folder
// per fuzz target, with the leading argument bytes each target reads (FuzzTargets.h). They
// start the fuzzers where real files never go: sizes of 0xFFFFFFFF, INT_MIN and INT_MAX
// counts, NaN and infinity, times far past any show, pictures that declare 16384 x 16384
// pixels, progressive pictures of hundreds of scans, lines far longer than a line may be,
// and names that climb out of the data folder.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

using Bytes = std::vector<uint8_t>;

std::string out;

void save(const char* target, const char* name, const Bytes& bytes) {
    const std::string path = out + "/" + target + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

void save(const char* target, const char* name, const std::string& text) {
    save(target, name, Bytes(text.begin(), text.end()));
}

void put16(Bytes& b, unsigned v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void putBig16(Bytes& b, unsigned v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void putBig32(Bytes& b, uint32_t v) {
    putBig16(b, v >> 16);
    putBig16(b, v & 0xFFFF);
}
void putText(Bytes& b, const char* s) { b.insert(b.end(), s, s + std::strlen(s)); }

// A grey or colour JPEG of width x height; with manyScans, one scan per bit of every band.
Bytes jpeg(int width, int height, bool grey, bool progressive, bool manyScans) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &mem, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    if (progressive) jpeg_simple_progression(&cinfo);
    std::vector<jpeg_scan_info> scans;
    if (manyScans) {
        scans.push_back({1, {0}, 0, 0, 0, 10});
        for (int bit = 9; bit >= 0; --bit) scans.push_back({1, {0}, 0, 0, bit + 1, bit});
        for (int band = 1; band < 64; ++band) scans.push_back({1, {0}, band, band, 0, 10});
        for (int bit = 9; bit >= 0; --bit)
            for (int band = 1; band < 64; ++band) scans.push_back({1, {0}, band, band, bit + 1, bit});
        cinfo.scan_info = scans.data();
        cinfo.num_scans = int(scans.size());
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * size_t(cinfo.input_components));
    for (int y = 0; y < height; ++y) {
        for (size_t x = 0; x < row.size(); ++x) row[x] = JSAMPLE((x * 7 + size_t(y) * 13) & 0xFF);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes bytes(mem, mem + size);
    std::free(mem);
    return bytes;
}

// The file with its frame header declaring width x height.
Bytes declaring(Bytes file, unsigned width, unsigned height) {
    for (size_t i = 2; i + 9 < file.size(); ++i) {
        if (file[i] != 0xFF || (file[i + 1] != 0xC0 && file[i + 1] != 0xC2)) continue;
        file[i + 5] = uint8_t(height >> 8);
        file[i + 6] = uint8_t(height);
        file[i + 7] = uint8_t(width >> 8);
        file[i + 8] = uint8_t(width);
        break;
    }
    return file;
}

Bytes withPrefix(Bytes prefix, const Bytes& file) {
    prefix.insert(prefix.end(), file.begin(), file.end());
    return prefix;
}

void pictures() {
    // JPEG: one leading byte, the target size index.
    save("jpeg", "hostile-16384-square",
         withPrefix({0}, declaring(jpeg(16, 16, false, false, false), 16384, 16384)));
    save("jpeg", "hostile-16384-square-progressive",
         withPrefix({0}, declaring(jpeg(16, 16, false, true, false), 16384, 16384)));
    save("jpeg", "hostile-4097-wide",
         withPrefix({1}, declaring(jpeg(16, 16, true, false, false), 4097, 4096)));
    save("jpeg", "hostile-many-scans", withPrefix({0}, jpeg(64, 32, true, true, true)));
    save("jpeg", "hostile-no-size", withPrefix({2}, declaring(jpeg(16, 16, false, false, false), 0, 0)));

    // PCX: u16 width, u16 height, target index, resample; then the file.
    Bytes header(128, 0);
    header[0] = 10;
    header[1] = 5;
    header[2] = 1;
    header[3] = 8;
    for (int i = 4; i < 12; ++i) header[size_t(i)] = 0xFF;  // window 0..65535
    header[65] = 3;
    header[66] = header[67] = 0xFF;  // bytes per line 65535
    auto pcx = [&](unsigned w, unsigned h, uint8_t target, uint8_t resample, const Bytes& body) {
        Bytes b;
        put16(b, w);
        put16(b, h);
        b.push_back(target);
        b.push_back(resample);
        b.insert(b.end(), header.begin(), header.end());
        b.insert(b.end(), body.begin(), body.end());
        return b;
    };
    save("pcx", "hostile-32767-square", pcx(0x7FFF, 0x7FFF, 0, 0, Bytes(4096, 0xFF)));
    save("pcx", "hostile-negative-size", pcx(0xFFFF, 0x8000, 1, 1, Bytes(64, 0xC1)));
    save("pcx", "hostile-4096-square-runs", pcx(4096, 4096, 0, 1, Bytes(8192, 0xFF)));
    save("pcx", "hostile-wide-lines", pcx(16, 16, 3, 1, Bytes(2048, 0xFF)));
}

void objects() {
    // LWO: FORM sizes that promise far more than the file holds.
    Bytes form;
    putText(form, "FORM");
    putBig32(form, 0xFFFFFFFF);
    putText(form, "LWOB");
    putText(form, "PNTS");
    putBig32(form, 0xFFFFFFFF);
    for (int i = 0; i < 9; ++i) putBig32(form, 0x7FC00000);  // three NaN points
    save("lwo", "hostile-sizes", form);

    // Points of NaN and infinity, a polygon of 0xFFFF corners and a texture name that climbs
    // out of the data folder.
    Bytes body;
    putText(body, "LWOB");
    putText(body, "PNTS");
    putBig32(body, 36);
    const uint32_t values[9] = {0x7F800000, 0xFF800000, 0x7FC00000, 0x3F800000, 0, 0, 0, 0x3F800000, 0};
    for (uint32_t v : values) putBig32(body, v);
    putText(body, "SRFS");
    putBig32(body, 4);
    putText(body, "aa");
    body.push_back(0);
    body.push_back(0);
    putText(body, "POLS");
    putBig32(body, 10);
    putBig16(body, 0xFFFF);
    putBig16(body, 0);
    putBig16(body, 1);
    putBig16(body, 2);
    putBig16(body, 1);
    const char* timg = "../../../../tmp/x.pcx";
    Bytes surf;
    putText(surf, "aa");
    surf.push_back(0);
    surf.push_back(0);
    putText(surf, "CTEX");
    putBig16(surf, 18);
    putText(surf, "Planar Image Map");
    surf.push_back(0);
    surf.push_back(0);
    putText(surf, "TIMG");
    const size_t n = std::strlen(timg) + 1 + (std::strlen(timg) + 1) % 2;
    putBig16(surf, unsigned(n));
    putText(surf, timg);
    surf.resize(surf.size() + n - std::strlen(timg), 0);
    putText(body, "SURF");
    putBig32(body, uint32_t(surf.size()));
    body.insert(body.end(), surf.begin(), surf.end());
    Bytes object;
    putText(object, "FORM");
    putBig32(object, uint32_t(body.size()));
    object.insert(object.end(), body.begin(), body.end());
    save("lwo", "hostile-nan-and-escape", object);

    // LWS: counts at the ends of the int range, NaN and infinity, names out of the folder.
    const std::string keys = "nan inf -inf 1e999 -1e999 0 1 1 1\n0 0 0 0 0\n";
    save("lws", "hostile-counts",
         "LWSC\n1\n\nFirstFrame -2147483648\nLastFrame 2147483647\nFrameStep 0\n\n"
         "LoadObject ../../../../etc/passwd\nShowObject 0 0\nObjectMotion (unnamed)\n9\n"
         "-2147483648\n" +
             keys + "LoadObject /dev/zero\nShowObject 0 0\nObjectMotion (unnamed)\n9\n2147483647\n" + keys +
             "ShowCamera 0 0\nCameraMotion (unnamed)\n9\n3\n" + keys + keys + keys);
    save("lws", "hostile-long-line", "LWSC\n1\n\n" + std::string(65536, '7') + "\nLoadObject x\n");
}

void scripts() {
    save("timescript", "hostile-times",
         "ZMV TIMESCRIPT\n6\n0\n1e999\n1e38\n-1e38\nnan\ninf\n36000\n36000.01\n-0\n"
         "0.000001\n1e-45\n3.4028235e38\n");
    save("timescript", "hostile-counts", "ZMV TIMESCRIPT\n-2147483648\n0\n1\n");
    save("timescript", "hostile-huge-count", "ZMV TIMESCRIPT\n2147483647\n0\n1\n2\n3\n");
    save("timescript", "hostile-long-line",
         "ZMV TIMESCRIPT\n2\n" + std::string(65536, '9') + "\n1\n.5e\n-.e5\n");
    save("syncscript", "hostile-positions",
         "ZMV SYNCSCRIPT\n-2147483648 -2147483648 CAMERA1\n2147483647 2147483647 FLASHWHITE\n"
         "63 255 BIGGERTORUS\n64 256 CAMERA2\n99999999999999999999 0 flyaway\n");
    save("syncscript", "hostile-long-line",
         "ZMV SYNCSCRIPT\n1 2 " + std::string(65536, 'A') + "\n3 4 CAMERA3\n");
}

void module() {
    // An XM header whose sizes and counts are all at their largest.
    Bytes xm;
    putText(xm, "Extended Module: hostile           ");
    xm.resize(37, ' ');
    xm.push_back(0x1A);
    putText(xm, "vellatrox           ");
    xm.resize(58, ' ');
    put16(xm, 0x0104);
    put32(xm, 0xFFFFFFFF);  // header size
    put16(xm, 0xFFFF);      // song length
    put16(xm, 0);
    put16(xm, 32);      // channels
    put16(xm, 0xFFFF);  // patterns
    put16(xm, 0xFFFF);  // instruments
    put16(xm, 1);
    put16(xm, 6);
    put16(xm, 125);
    for (int i = 0; i < 256; ++i) xm.push_back(uint8_t(i));
    put32(xm, 0xFFFFFFFF);  // a pattern header that promises everything
    save("module", "hostile-sizes", xm);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vellatrox-hostile-seeds OUT\n");
        return 2;
    }
    out = argv[1];
    pictures();
    objects();
    scripts();
    module();
    return 0;
}
