/*
 * Draws library or custom shapes into one picture and returns it as base64 text inside a JSON
 * answer. Both request handlers first turn their parameters into shape records, so a bad id or
 * definition raises an error before anything is drawn. The records then go as plain pointers
 * through renderShapePreview, which encodes, to renderShapeImage, which draws one band per record
 * in the order given. They have to stay alive until that call returns.
 */
#include "bridgepreview.h"

#include "backends.h"
#include "bridgecatalog.h"
#include "bridgedraft.h"
#include "bridgetext.h"
#include "modelrecord.h"

#include <QBuffer>
#include <QImage>

#include <memory>
#include <set>

using nlohmann::json;

namespace {

constexpr int kWidth = 720;
constexpr int kBand = 210;
// Limit on the PNG bytes before base64. The largest picture allowed, 4194304 bytes, becomes
// 5592408 characters, which still fits a response line of 8388608 bytes.
constexpr long long kMaxPng = 4194304;

} // namespace

QImage renderShapeImage(const std::vector<CVor_ModelRecord*>& records)
{
    if (records.empty())
        throwBridgeError("PREVIEW_FAILED", "Cannot allocate native preview image.");
    CImageDC dc(kWidth, kBand * int(records.size()), 96.0, RGB(255, 255, 255));
    if (!dc.IsValid())
        throwBridgeError("PREVIEW_FAILED", "Cannot allocate native preview image.");
    dc.SetMapMode(MM_TEXT);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0x14, 0x14, 0x14));
    for (size_t i = 0; i < records.size(); ++i) {
        CVor_ModelRecord* record = records[i];
        const int top = kBand * int(i);
        dc.SetMapMode(MM_TEXT);
        dc.Rectangle(2, top + 2, 718, top + 208);
        const CSteelRecordId id = record->getID();
        dc.TextOut(12, top + 8, id.mainId >= 0 && id.subId >= 0 ? id.ToString() : CString("Custom"));
        const int saved = dc.SaveDC();
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(90, 90);
        dc.SetViewportExt(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
        // The shape model scales its canvas into the rectangle and draws from the logical origin,
        // which is put at the area's top left corner.
        dc.SetViewportOrg(15, top + 28);
        // The pixel area is 690 by 172; with 90 logical units to 96 pixels it becomes about 647 by
        // 161 logical units. Taking the difference of the corners leaves out the band's position,
        // so each record gets the same size.
        POINT corners[2] = {{15, top + 28}, {705, top + 200}};
        dc.DPtoLP(corners, 2);
        CRect area(0, 0, corners[1].x - corners[0].x, corners[1].y - corners[0].y);
        record->Draw(&dc, 0x1E1E1E, 0x1E1E1E, 0x1E1E1E, 0, 0, 0, &area, 1, 0, 0.5);
        // Takes back the moved origin and the scale; otherwise the next frame and label would be
        // placed relative to this sketch.
        dc.RestoreDC(saved);
        dc.SetMapMode(MM_TEXT);
    }
    return dc.GetImage().convertToFormat(QImage::Format_RGB888);
}

std::string renderShapePreview(const std::vector<CVor_ModelRecord*>& records)
{
    const QImage image = renderShapeImage(records);
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly))
        throwBridgeError("PREVIEW_FAILED", "Cannot allocate PNG stream.");
    if (!image.save(&buffer, "PNG") || png.isEmpty() || png.size() > kMaxPng)
        throwBridgeError("PREVIEW_FAILED", "Cannot encode native PNG.");
    return png.toBase64().toStdString();
}

json previewShapes(const json& params)
{
    const auto ids = params.find("shape_ids");
    if (ids == params.end() || !ids->is_array() || ids->empty() || ids->size() > 4)
        throwBridgeError("INVALID_ARGUMENT", "shape_ids");
    CatalogLibrarySet set;
    std::set<std::string> seen;
    json items = json::array();
    std::vector<CVor_ModelRecord*> records;
    for (const json& e : *ids) {
        if (!e.is_string())
            throwBridgeError("INVALID_ARGUMENT", "shape_ids");
        const std::string text = e.get<std::string>();
        // Ids are compared as text, before the lookup, so a repeated id is refused rather than
        // drawn twice.
        if (!seen.insert(text).second)
            throwBridgeError("INVALID_ARGUMENT", "Duplicate shape ID.");
        CVor_ModelRecord* record = findShapeRecord(set, parseShapeId(text));
        items.push_back(shapeToJson(*record, true));
        records.push_back(record);
    }
    return {{"items", items},
            {"preview_image_base64", renderShapePreview(records)},
            {"preview_mime_type", "image/png"},
            {"note", "Native library sketch, not actual dimensions. Confirm variable/segment mapping before applying."}};
}

json previewCustomShape(const json& params)
{
    const json& definition = params.at("definition");
    CVor_ModelRecord record;
    parseCustomShape(definition, record);
    json result = shapeToJson(record, true);
    // The record's own hash gives way to one taken from the definition as received; the record
    // itself is gone when the call returns.
    result.erase("shape_hash");
    result["draft_hash"] = customShapeHash(definition);
    result["preview_image_base64"] = renderShapePreview({&record});
    result["preview_mime_type"] = "image/png";
    return result;
}
