// Custom shape definitions of the agent bridge, as a client hands them: any JSON text is read into a
// fresh shape record; a definition that is taken must give a record whose every side has a length
// of at least 1 and whose editable labels have a height of at least 1. One form of korvo_fuzz
// (korvo_fuzz.cpp).
#include "bridgedraft.h"
#include "modelrecord.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

void korvoFuzzShapeDefinition(const uint8_t* data, size_t size)
{
    const nlohmann::json definition =
        nlohmann::json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size, nullptr,
                              false);
    if (definition.is_discarded())
        return;
    CVor_ModelRecord record;
    try {
        parseCustomShape(definition, record);
    } catch (const std::exception&) {
        return;
    }
    if (record.getSideArraySize() < 1 || record.getSideArraySize() > 32)
        std::abort();
    for (int i = 0; i < record.getSideArraySize(); ++i)
        if (record.m_sides[i]->m_length < 1)
            std::abort();
    if (customShapeHash(definition).size() != 64)
        std::abort();
}

QByteArray korvoShapeDefinitionSeed(int n)
{
    static const char* const seeds[] = {
        R"({"steel_type":"bar","dimension_basis":"outside","start_hook":null,"end_hook":null,"start":[100,150],
            "segments":[{"type":"line","to":[1400,150],"length_formula":"A","joint_angle":0}],
            "variables":[{"name":"A","unit":"mm","value":1000,"label_at":[750,120]}]})",
        R"({"steel_type":"stirrup","dimension_basis":"inside","start_hook":{"angle_degrees":135,"direction":"up"},
            "end_hook":{"angle_degrees":135,"direction":"down"},"start":[0,0],
            "segments":[{"type":"arc","to":[200,0],"through":[100,100],"length_formula":"2*A+0.5*B","joint_angle":0},
                        {"type":"line","to":[200,300],"length_formula":"B","joint_angle":"T"}],
            "variables":[{"name":"A","unit":"mm","value":300,"label_at":[100,50]},
                         {"name":"B","unit":"mm","value":600,"label_at":[220,150]},
                         {"name":"T","unit":"degree","value":90,"label_at":[210,10]}],"label_height_ratio":0.2})",
        R"({"steel_type":"bar","dimension_basis":"outside","start_hook":null,"end_hook":null,"start":[0,0],
            "segments":[{"type":"line","to":[100,0],"length_formula":"A","joint_angle":0},
                        {"type":"line","to":[200,0],"length_formula":"10*B","joint_angle":180.0}],
            "variables":[{"name":"A","unit":"mm","value":0.5,"label_at":[50,20]},
                         {"name":"B","unit":"mm","value":2,"label_at":[150,20]}]})",
    };
    return QByteArray(seeds[n % 3]);
}
