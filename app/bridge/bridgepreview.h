#pragma once
// Pictures of shapes for the agent bridge: each shape in a band of 720 x 210 pixels at 96 dpi
// (white ground, a black frame, its id or "Custom" as label, the shape's own detailed sketch fitted
// into the band), the bands stacked in order, encoded as PNG and then as base64 in one line.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class CVor_ModelRecord;
class QImage;

// The picture of the records; PREVIEW_FAILED when it cannot be made or the PNG exceeds 4 MiB.
QImage renderShapeImage(const std::vector<CVor_ModelRecord*>& records);
std::string renderShapePreview(const std::vector<CVor_ModelRecord*>& records);

// preview_shapes (1 to 4 catalog ids) and preview_custom_shape (a definition).
nlohmann::json previewShapes(const nlohmann::json& params);
nlohmann::json previewCustomShape(const nlohmann::json& params);
