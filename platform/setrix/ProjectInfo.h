#pragma once
// Project information: the project registries ("projectinfo.xml", "projectArchiving.xml"), one
// project with its construction parts ("buildinginfo.xml" in the project folder) and the element
// types of each part. The files are UTF-8 XML:
//
//   <ProjectInfo version="1" text="...">
//     <Building name="..." path="..." unit="..." preparer="..." checker="..." flag="1">
//       <Layer name="第1层"><Element name="柱"/><Element name="梁"/></Layer>
//     </Building>
//   </ProjectInfo>
//
// and "buildinginfo.xml" holds one <Building> element as its root. Readers take a file whole or not
// at all: a missing or malformed file answers 0 and leaves the object as it was.
#include "CString.h"
#include "afxobject.h"

#include <vector>

// A construction part: its name and its element types in order.
class CVor_LayerInfo : public CObject
{
    DECLARE_DYNAMIC(CVor_LayerInfo)
public:
    CVor_LayerInfo() = default;
    explicit CVor_LayerInfo(const CString& name) : m_name(name) {}
    ~CVor_LayerInfo() override = default;

    CString getName() const { return m_name; }
    void setName(const CString& name) { m_name = name; }

    int getEleCount() const { return int(m_elements.size()); }
    // The element type at the index; empty outside the list.
    CString getEleAt(int index) const;
    // Nonzero when the part has an element type of that name.
    int hasEle(const CString& name) const;

    // Appends an element type; 0 for an empty name or one the part has already.
    int AddElementType(CString name);
    // Removes the element type; 0 when the part has none of that name.
    int removeEle(CString name);
    // Renames an element type; 0 when the old name is missing, or the new one is empty or taken.
    int renameEle(CString oldName, CString newName);

    CString m_name;
    std::vector<CString> m_elements;
};

// One project: its texts, the integer flag set to 1 at creation, and its construction parts, which
// it owns.
class CVor_BuildingInfo : public CObject
{
    DECLARE_DYNAMIC(CVor_BuildingInfo)
public:
    CVor_BuildingInfo() = default;
    CVor_BuildingInfo(const CVor_BuildingInfo& other);
    CVor_BuildingInfo& operator=(const CVor_BuildingInfo& other);
    ~CVor_BuildingInfo() override;

    // "buildinginfo.xml": 1 on success; 0 when missing or malformed (the object is unchanged).
    int readFile(CString path);
    // Writes through a temporary file; 1 on success, 0 on failure (the old file is untouched).
    int writeFile(CString path) const;

    // Appends a new part of that name and answers it; null for an empty name. Parts may share a
    // name.
    CVor_LayerInfo* AddLayerInfo(CString name);
    // Takes the part out of the list without destroying it; 0 when it is not one of this project's.
    int remove(CVor_LayerInfo* layer);
    int getLayerCount() const { return int(m_layers.size()); }
    // The part at the index, or null.
    CVor_LayerInfo* getLayerAt(int index) const;
    void removeAllLayers();

    CString m_name;     // project name
    CString m_path;     // project folder
    CString m_unit;     // construction unit
    CString m_preparer; // preparer
    CString m_checker;  // checker
    int m_flag = 0;     // 1 for a project made by the new-project dialog
    std::vector<CVor_LayerInfo*> m_layers;
};

// A project registry: the projects in order, which it owns, and one text (the folder of the project
// created last).
class CVor_ProjectInfo : public CObject
{
    DECLARE_DYNAMIC(CVor_ProjectInfo)
public:
    CVor_ProjectInfo() = default;
    CVor_ProjectInfo(const CVor_ProjectInfo&) = delete;
    CVor_ProjectInfo& operator=(const CVor_ProjectInfo&) = delete;
    ~CVor_ProjectInfo() override;

    // Replaces the list with the file's projects; 1 on success. A missing or malformed file
    // answers 0 and leaves the list as it was.
    int readFile(CString path);
    // Writes through a temporary file; 1 on success, 0 on failure (the old file is untouched).
    int writeFile(CString path) const;

    // Destroys every project and empties the list.
    void removeAll();
    // Takes the project out of the list without destroying it; 0 when it is not in the list.
    int remove(CVor_BuildingInfo* building);
    // The project whose folder is `folder` (a trailing separator does not count), or null.
    CVor_BuildingInfo* findBuildingFile2(CString folder) const;

    int GetSize() const { return int(m_buildings.size()); }
    // The project at the index, or null.
    CVor_BuildingInfo* GetAt(int index) const;
    // Appends a project (the list takes it over).
    void Add(CVor_BuildingInfo* building);
    // Inserts a project before the index (0: at the front; past the end: appended).
    void InsertAt(int index, CVor_BuildingInfo* building);

    CString getText() const { return m_text; }
    void setText(const CString& text) { m_text = text; }

    CString m_text;
    std::vector<CVor_BuildingInfo*> m_buildings;
};
