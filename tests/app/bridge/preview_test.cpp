// Shape previews: picture size, frame, label and drawing, the PNG and base64 form, the faults.
#include "picturecheck.h"
#include "bridgecatalog.h"
#include "bridgepreview.h"
#include "shapefixture.h"

#include <QImage>

using nlohmann::json;
using namespace bridge_test;

namespace {

using Preview = ShapeLibraries;

// Checks the wire form before the pixels: the base64 must be one unbroken line and must decode to
// bytes with the PNG signature. These are EXPECT checks, so a bad reply does not stop here; it
// gives a null image, which then fails the caller's size check. A reply without the key makes at()
// throw.
QImage decode(const json& result)
{
    const std::string b64 = result.at("preview_image_base64");
    // The eight signature bytes are 64 bits: ten characters hold 60, and the eleventh holds the
    // last four plus the top two bits of the next byte. That byte starts the header chunk's length
    // and is zero, so the prefix is fixed.
    EXPECT_EQ(b64.rfind("iVBORw0KGgo", 0), 0u);
    EXPECT_EQ(b64.find_first_of("\r\n"), std::string::npos);
    const QByteArray png = QByteArray::fromBase64(QByteArray::fromStdString(b64));
    EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
    return QImage::fromData(png, "PNG");
}

TEST_F(Preview, BandsFrameLabelAndDrawing)
{
    const json one = dispatchShapeTool("preview_shapes", {{"shape_ids", {"101-001"}}});
    const QImage a = decode(one);
    EXPECT_EQ(a.size(), QSize(720, 210));
    EXPECT_EQ(one.at("preview_mime_type"), "image/png");
    EXPECT_EQ(one.at("note"),
              "Native library sketch, not actual dimensions. Confirm variable/segment mapping before applying.");
    ASSERT_EQ(one.at("items").size(), 1u);
    EXPECT_TRUE(one.at("items")[0].contains("segments"));

    const json four = dispatchShapeTool("preview_shapes", {{"shape_ids", {"101-003", "201-004", "110-025", "101-1"}}});
    const QImage b = decode(four);
    // One band of 210 rows per shape, stacked in one picture: 4 * 210 = 840, while the width stays
    // 720.
    EXPECT_EQ(b.size(), QSize(720, 840));
    std::vector<std::string> order;
    for (const json& item : four.at("items"))
        order.push_back(item.at("shape_id"));
    // The reply keeps the order of the request and writes IDs in full form: "101-1" comes back as
    // "101-001".
    EXPECT_EQ(order, (std::vector<std::string>{"101-003", "201-004", "110-025", "101-001"}));
    for (int i = 0; i < 4; ++i) {
        const int top = 210 * i;
        // The frame lies two pixels inside the band. Its far corner is at 720 - 1 - 2 = 717 and
        // 210 - 1 - 2 = 207, and the pixel at offset 1 must still be white.
        EXPECT_EQ(b.pixel(2, top + 2), qRgb(0, 0, 0)) << i;
        EXPECT_EQ(b.pixel(1, top + 1), qRgb(255, 255, 255)) << i;
        EXPECT_EQ(b.pixel(717, top + 207), qRgb(0, 0, 0)) << i;
        // The label at the band's top left; the drawing below it, centred across the band.
        const QRect label = korvo_test::inkBox(b, QRect(5, top + 5, 710, 22));
        // The ink boxes start at x = 5 and end at 714, inside the frame, so frame pixels cannot
        // count as label or drawing. The assertion stops the test because the limits below mean
        // nothing for an empty box.
        ASSERT_FALSE(label.isEmpty()) << "label " << i;
        EXPECT_LE(label.left(), 14) << "label " << i;
        EXPECT_LT(label.width(), 100) << "label " << i;
        const QRect drawing = korvo_test::inkBox(b, QRect(5, top + 28, 710, 175));
        ASSERT_FALSE(drawing.isEmpty()) << "drawing " << i;
        EXPECT_GT(drawing.width(), 500) << "drawing " << i;
        EXPECT_NEAR(drawing.center().x(), 360, 20) << "drawing " << i;
        EXPECT_NEAR(drawing.center().y(), top + 105, 40) << "drawing " << i;
    }
    // The fourth band shows the same shape as the first picture's band.
    EXPECT_EQ(b.copy(0, 630, 720, 210).convertToFormat(QImage::Format_RGB32), a.convertToFormat(QImage::Format_RGB32));
    b.save(QStringLiteral(KORVO_BINARY_DIR "/preview_four.png"));
}

TEST_F(Preview, CustomShapeLabelledCustomWithItsDraftHash)
{
    const json d = angleDefinition();
    const json r = dispatchShapeTool("preview_custom_shape", {{"definition", d}});
    EXPECT_EQ(r.at("shape_id"), nullptr);
    EXPECT_FALSE(r.contains("shape_hash"));
    EXPECT_FALSE(r.contains("note"));
    EXPECT_EQ(r.at("draft_hash"), customShapeHash(d));
    EXPECT_EQ(r.at("segments").size(), 2u);
    EXPECT_EQ(r.at("preview_mime_type"), "image/png");
    const QImage image = decode(r);
    EXPECT_EQ(image.size(), QSize(720, 210));
    image.save(QStringLiteral(KORVO_BINARY_DIR "/preview_custom.png"));

    // "Custom" is not the label of a library shape of the same drawing.
    CVor_ModelRecord custom, stored;
    // Both records come from one definition and only the second gets an ID, so a difference
    // between the two pictures can come from nothing but the label.
    parseCustomShape(d, custom);
    parseCustomShape(d, stored);
    stored.m_id = CSteelRecordId(201, 1);
    const QImage a = renderShapeImage({&custom});
    const QImage b = renderShapeImage({&stored});
    EXPECT_EQ(a.convertToFormat(QImage::Format_RGB32), image.convertToFormat(QImage::Format_RGB32));
    // The label strip covers rows 6 to 27 and must differ. Rows 28 to 209 hold the drawing and
    // must match.
    EXPECT_NE(a.copy(10, 6, 120, 22), b.copy(10, 6, 120, 22));
    EXPECT_EQ(a.copy(0, 28, 720, 182), b.copy(0, 28, 720, 182));

    EXPECT_EQ(dispatchShapeTool("preview_custom_shape", {{"definition", d}}).at("draft_hash"), r.at("draft_hash"));
    json bad = d;
    bad["steel_type"] = "beam";
    EXPECT_EQ(errorOf([&] { dispatchShapeTool("preview_custom_shape", {{"definition", bad}}); }),
              "INVALID_CUSTOM_SHAPE: Unknown steel type.");
    EXPECT_EQ(errorOf([] { dispatchShapeTool("preview_custom_shape", json::object()); }).rfind("other: ", 0), 0u);
}

TEST_F(Preview, ShapeIdListFaults)
{
    // Four IDs pass in the test above, so the list of five here is the first length over the
    // limit. Duplicates are judged on the text as sent, not on the shape it leads to.
    const std::pair<json, const char*> cases[] = {
        {json::object(), "INVALID_ARGUMENT: shape_ids"},
        {{{"shape_ids", json::array()}}, "INVALID_ARGUMENT: shape_ids"},
        {{{"shape_ids", "101-001"}}, "INVALID_ARGUMENT: shape_ids"},
        {{{"shape_ids", {"101-001", "101-002", "101-003", "110-001", "110-002"}}}, "INVALID_ARGUMENT: shape_ids"},
        {{{"shape_ids", {"101-001", 7}}}, "INVALID_ARGUMENT: shape_ids"},
        {{{"shape_ids", {"101-001", "101-001"}}}, "INVALID_ARGUMENT: Duplicate shape ID."},
        {{{"shape_ids", {"101-001", "101-x"}}}, "INVALID_SHAPE_ID: Read a shape ID from the native catalog."},
        {{{"shape_ids", {"101-009"}}}, "SHAPE_NOT_FOUND: Read the current native shape catalog; do not guess IDs."},
    };
    for (const auto& [params, message] : cases)
        EXPECT_EQ(errorOf([&] { dispatchShapeTool("preview_shapes", params); }), message) << params.dump();
    // Two texts of one shape are two entries.
    EXPECT_EQ(dispatchShapeTool("preview_shapes", {{"shape_ids", {"101-001", "101-1"}}}).at("items").size(), 2u);
}

} // namespace
