/*
 * Reads a text atlas into pages and regions and works out where each region lies on its page in
 * texture coordinates. Parse goes through the lines first, where a blank line makes the next name
 * a page, other names start regions, and key lines fill in the latest of either. It then creates
 * the page textures through the hooks, and last checks the regions against their page sizes. A
 * line or region it refuses gives up the whole atlas. The destructor hands the textures back
 * through the hooks.
 */
#include "graphics/skeleton/Atlas.h"

#include "core/Trace.h"
#include "graphics/skeleton/RuntimeHooks.h"
#include "core/ContainedPath.h"

#include <charconv>
#include <cstdint>

namespace Tovel::Skeletal {

namespace {

std::string_view Trim(std::string_view text)
{
    // The carriage return is included so that files with Windows line ends read the same.
    const char* space = " \t\r";
    size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    size_t last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

std::vector<std::string_view> SplitValues(std::string_view text)
{
    std::vector<std::string_view> values;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        // Without a further comma the count is npos, which takes the rest of the text. An empty
        // text still gives one empty value, so callers may read values[0] unchecked.
        values.push_back(Trim(text.substr(start, comma == std::string_view::npos ? comma : comma - start)));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return values;
}

bool ToInt(std::string_view text, int& out)
{
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The number must fill the whole text, so "12px" and an empty value both fail.
    return error == std::errc() && end == text.data() + text.size();
}

// Reads `count` integers into the given fields; false on a short or bad list.
bool ReadInts(const std::vector<std::string_view>& values, std::initializer_list<int*> fields)
{
    // Surplus values are ignored. Fields read before a bad value keep their new numbers, which
    // does no harm as Parse then drops the atlas.
    if (values.size() < fields.size())
        return false;
    size_t i = 0;
    for (int* field : fields)
        if (!ToInt(values[i++], *field))
            return false;
    return true;
}

bool ReadRegionKey(AtlasRegion& region, std::string_view key, const std::vector<std::string_view>& values)
{
    if (key == "xy")
        return ReadInts(values, {&region.x, &region.y});
    if (key == "size")
        return ReadInts(values, {&region.width, &region.height});
    if (key == "bounds")
        return ReadInts(values, {&region.x, &region.y, &region.width, &region.height});
    if (key == "offset")
        return ReadInts(values, {&region.offsetX, &region.offsetY});
    if (key == "orig")
        return ReadInts(values, {&region.originalWidth, &region.originalHeight});
    if (key == "offsets")
        return ReadInts(values, {&region.offsetX, &region.offsetY, &region.originalWidth, &region.originalHeight});
    if (key == "index")
        return ReadInts(values, {&region.index});
    // Takes true for 90, false for 0, or a plain number of degrees.
    if (key == "rotate") {
        if (values[0] == "true")
            region.degrees = 90;
        else if (values[0] == "false")
            region.degrees = 0;
        else
            return ReadInts(values, {&region.degrees});
        return true;
    }
    return true; // split, pad and unknown keys carry nothing we draw with
}

bool ReadPageKey(AtlasPage& page, std::string_view key, const std::vector<std::string_view>& values)
{
    if (key == "size")
        return ReadInts(values, {&page.width, &page.height});
    if (key == "pma")
        page.premultipliedAlpha = values[0] == "true";
    return true; // format, filter and repeat are the texture loader's business
}

} // namespace

void AtlasRegion::PageUV(float localU, float localV, float& pageU, float& pageV) const
{
    if (degrees == 90) {
        // Packed turned a quarter counter-clockwise: the image's top lies
        // along the region's left edge.
        pageU = u + localV * (u2 - u);
        // The image's top left corner (0, 0) maps to (u, v2), the region's bottom left. With u
        // from 0 to 0.5 and v from 0 to 1, the local point (0.25, 0.5) gives (0.25, 0.75).
        pageV = v + (1.0f - localU) * (v2 - v);
    } else {
        pageU = u + localU * (u2 - u);
        pageV = v + localV * (v2 - v);
    }
}

namespace {

// Page names become file paths and trace lines: plain printable names only.
bool IsPrintable(std::string_view name)
{
    for (const char c : name)
        if (c < 0x20 || c >= 0x7f)
            return false;
    return true;
}

} // namespace

std::unique_ptr<Atlas> Atlas::Parse(std::string_view text, const std::string& directory, const std::string& file)
{
    const std::string label = file.empty() ? "atlas" : "atlas \"" + file + "\"";
    // Traces the reason and returns null, so a caller can report and give up in one statement. The
    // unfinished atlas is destroyed on the way out.
    auto problem = [&label](const std::string& what) {
        Trace::Print(Trace::MODERATE, "%s: %s; not loaded", label.c_str(), what.c_str());
        return nullptr;
    };
    auto atlas = std::make_unique<Atlas>();
    atlas->file_ = file;
    AtlasPage* page = nullptr;
    bool inRegion = false;
    bool expectPage = true;
    int lineNumber = 0;

    size_t start = 0;
    // The equal sign lets an empty last line through; after the last line start is set to size +
    // 1, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line = Trim(text.substr(start, end == std::string_view::npos ? end : end - start));
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        ++lineNumber;

        if (line.empty()) {
            expectPage = true;
            continue;
        }
        // A colon anywhere makes this a key line, so page and region names cannot contain one.
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            if (!IsPrintable(line))
                return problem("line " + std::to_string(lineNumber) + " \"" + Trace::Excerpt(line) +
                               "\" is not a page or region name");
            if (expectPage) {
                // Pages are allocated one by one, so the pointers kept in regions stay valid while
                // the list grows.
                atlas->pages_.push_back(std::make_unique<AtlasPage>());
                page = atlas->pages_.back().get();
                page->name = std::string(line);
                inRegion = false;
                expectPage = false;
            } else {
                atlas->regions_.push_back(AtlasRegion{});
                atlas->regions_.back().name = std::string(line);
                // Never null: expectPage starts out true and is first cleared by a page, so a
                // region always follows one.
                atlas->regions_.back().page = page;
                inRegion = true;
            }
            continue;
        }
        if (!page)
            return problem("line " + std::to_string(lineNumber) + " \"" + Trace::Excerpt(line) +
                           "\" comes before any page");
        std::string_view key = Trim(line.substr(0, colon));
        std::vector<std::string_view> values = SplitValues(line.substr(colon + 1));
        bool ok = inRegion ? ReadRegionKey(atlas->regions_.back(), key, values) : ReadPageKey(*page, key, values);
        if (!ok)
            return problem("line " + std::to_string(lineNumber) + ": bad value for \"" + Trace::Excerpt(key) + "\"");
    }

    // Page names come from the file: their images must lie in the asset tree.
    const std::string root = ContainmentRoot((directory.empty() ? std::string(".") : directory) + "/atlas");
    // Textures are created after all lines were read, so a bad line is found before any texture is
    // made.
    for (auto& each : atlas->pages_) {
        const std::optional<std::string> path = JoinInside(directory, each->name, root);
        if (!path)
            return problem("page \"" + Trace::Excerpt(each->name) + "\" lies outside the asset folders");
        Hooks().createTexture(*each, *path);
        if (each->width <= 0 || each->height <= 0)
            Trace::Print(Trace::MODERATE, "%s: page \"%s\" has no size; its regions have no texture coordinates",
                         label.c_str(), Trace::Excerpt(each->name).c_str());
    }
    for (AtlasRegion& region : atlas->regions_) {
        // Without an original size the image was not trimmed, and its packed size is the original
        // one.
        if (region.originalWidth == 0 && region.originalHeight == 0) {
            region.originalWidth = region.width;
            region.originalHeight = region.height;
        }
        if (region.x < 0 || region.y < 0 || region.width < 0 || region.height < 0)
            return problem("region \"" + Trace::Excerpt(region.name) + "\" has a negative position or size");
        // Without a page size the divisions below have no valid divisor, so the coordinates stay
        // as they are.
        if (region.page->width <= 0 || region.page->height <= 0)
            continue;
        const bool turned = region.degrees == 90;
        // Widened: coordinates near the int limit must not wrap past the check.
        const int64_t right = static_cast<int64_t>(region.x) + (turned ? region.height : region.width);
        const int64_t bottom = static_cast<int64_t>(region.y) + (turned ? region.width : region.height);
        if (right > region.page->width || bottom > region.page->height)
            return problem("region \"" + Trace::Excerpt(region.name) + "\" lies outside its page");
        const float pageWidth = static_cast<float>(region.page->width);
        const float pageHeight = static_cast<float>(region.page->height);
        region.u = static_cast<float>(region.x) / pageWidth;
        region.v = static_cast<float>(region.y) / pageHeight;
        region.u2 = static_cast<float>(right) / pageWidth;
        region.v2 = static_cast<float>(bottom) / pageHeight;
    }
    return atlas;
}

std::unique_ptr<Atlas> Atlas::Load(const std::string& path)
{
    std::optional<std::string> text = Hooks().readFile(path);
    if (!text) {
        Trace::Print(Trace::MODERATE, "atlas \"%s\" cannot be read", path.c_str());
        return nullptr;
    }
    if (text->empty()) {
        Trace::Print(Trace::MODERATE, "atlas \"%s\" is empty; not loaded", path.c_str());
        return nullptr;
    }
    // Page images are looked up relative to the atlas file's own directory.
    return Parse(*text, DirectoryOf(path), path);
}

Atlas::~Atlas()
{
    for (auto& page : pages_)
        Hooks().disposeTexture(*page);
}

const AtlasRegion* Atlas::FindRegion(std::string_view name) const
{
    // When names repeat, the first region in the file wins; index is not looked at. The pointer
    // leads into the atlas and must not outlive it.
    for (const AtlasRegion& region : regions_)
        if (region.name == name)
            return &region;
    return nullptr;
}

std::string DirectoryOf(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    // "a/b.atlas" gives "a", and a bare file name gives an empty string, which Parse replaces with
    // "." for the containment root.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace Tovel::Skeletal
