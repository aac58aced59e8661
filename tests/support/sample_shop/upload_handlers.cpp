// Pictures: the product pictures of the fixtures and the uploads of this run, served under /images/, and the
// image upload. The shop has no CDN direct upload: the upload-token request answers that it is not enabled, so the
// client takes its multipart road, and the picture is kept in memory.
#include "support/sample_shop/sample_shop_routes.h"

#include <QFileInfo>
#include <QString>

#include <fstream>
#include <sstream>

namespace {

const std::string kImagesPrefix = "/images/";
constexpr std::size_t kLargestUpload = 10 * 1024 * 1024;

struct PictureKind {
    const char *extension;
    const char *contentType;
};

constexpr PictureKind kPng{"png", "image/png"};
constexpr PictureKind kJpeg{"jpg", "image/jpeg"};
constexpr PictureKind kGif{"gif", "image/gif"};
constexpr PictureKind kWebp{"webp", "image/webp"};

// The kind of picture the bytes hold, by their signature; null when they hold none of these.
const PictureKind *pictureKindOf(const std::string &bytes)
{
    const auto startsWith = [&bytes](std::string_view signature, std::size_t at = 0) {
        return bytes.size() >= at + signature.size() && bytes.compare(at, signature.size(), signature) == 0;
    };
    if (startsWith("\x89PNG\r\n\x1a\n"))
        return &kPng;
    if (startsWith("\xff\xd8\xff"))
        return &kJpeg;
    if (startsWith("GIF87a") || startsWith("GIF89a"))
        return &kGif;
    if (startsWith("RIFF") && startsWith("WEBP", 8))
        return &kWebp;
    return nullptr;
}

// A picture path below /images/: letters, digits, ".", "_", "-" and single "/" between names; never "..".
bool isSafePicturePath(const std::string &path)
{
    if (path.empty() || path.front() == '/' || path.back() == '/' || path.find("..") != std::string::npos
        || path.find("//") != std::string::npos)
        return false;
    for (const char c : path) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
                             || c == '_' || c == '-' || c == '/';
        if (!allowed)
            return false;
    }
    return true;
}

TestBackend::Response picture(std::string bytes)
{
    const PictureKind *kind = pictureKindOf(bytes);
    if (!kind)
        return sample::failure("图片不存在", 404);
    TestBackend::Response response;
    response.body = std::move(bytes);
    response.contentType = kind->contentType;
    return response;
}

TestBackend::Response servePicture(SampleShop &shop, const SampleCall &call)
{
    const std::string path = call.request.path.substr(kImagesPrefix.size());
    if (!isSafePicturePath(path))
        return sample::failure("图片不存在", 404);
    if (const std::string *uploaded = shop.upload(path))
        return picture(*uploaded);
    const std::string file = shop.fixturesDir() + "/images/" + path;
    if (!QFileInfo(QString::fromStdString(file)).isFile())
        return sample::failure("图片不存在", 404);
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    return picture(content.str());
}

TestBackend::Response refuseDirectUpload(SampleShop &, const SampleCall &)
{
    return sample::failure("当前门店未开启七牛直传");
}

TestBackend::Response keepUpload(SampleShop &shop, const SampleCall &call)
{
    const TestBackend::Part *image = nullptr;
    for (const TestBackend::Part &part : call.request.parts) {
        if (part.name == "image" || part.name == "file")
            image = &part;
    }
    if (!image || image->content.empty())
        return sample::failure("未收到图片");
    if (image->content.size() > kLargestUpload)
        return sample::failure("图片不能超过10MB");
    const PictureKind *kind = pictureKindOf(image->content);
    if (!kind)
        return sample::failure("仅支持 JPG、PNG、GIF、WEBP 图片");
    const std::string name = shop.keepUpload(image->content, kind->extension);
    json::object data;
    // As the fixture products name their pictures: a path under the image base, which the client shows over the
    // plain HTTP of this backend (an absolute "http://" address would be raised to "https://" and never load).
    data["url"] = name;
    data["key"] = name;
    data["size"] = std::int64_t(image->content.size());
    return sample::ok(std::move(data), "上传成功");
}

} // namespace

void installUploadHandlers(SampleShopRoutes &routes)
{
    routes.readUnder(kImagesPrefix, servePicture);
    routes.write("/api/image/upload-token.php", refuseDirectUpload);
    routes.write("/api/upload-wechat-permanent.php", keepUpload);
}
