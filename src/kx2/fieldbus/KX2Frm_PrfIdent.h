#pragma once
// The Profidrive identification pages: drive-unit and drive-object identification of a
// Profinet drive (PNU 964, 975), the parameter access service (974 and the profile
// identification number 965) and the drive-unit identification of a Profibus drive
// (964, 965). Read-only rows of one value each, polled with one list read; the pages
// differ only in their description (rows, groups, formats).
#include "kx2/fieldbus/Kx2fbpage.h"
#include "kx2/fieldbus/Kx2prfinfo.h"

// One value of a page: its caption and value panels, the runtime value (a word, or a
// byte with width 1) and its landing copy, the formats when the page fills and when a
// changed value arrives, and a text after its label.
struct Kx2prf_ident_row {
    const char *caption, *value;
    void* variable;
    void* landing;
    int width;
    Kx2prf_fmt fill, refresh;
    const char* label_suffix;
};

struct Kx2prf_ident_desc {
    const char* class_name;
    std::uint16_t bus;  // the fieldbus whose dictionary describes the values
    const char* group;  // first group and its caption (all languages)
    const char* group_title;
    const char* group2;  // second group from row `split` on, or none
    const char* group2_title;
    int split;
    const Kx2prf_ident_row* rows;
    int count;
    _Obj_Item* list;  // one entry per row, lives as long as the program
};

class TKX2Frame_PrfIdent : public TKX2Frame_fbus {
public:
    TKX2Frame_PrfIdent(int image, const Kx2prf_ident_desc& desc);

    const Kx2prf_ident_desc& desc;
    QGroupBox* group2 = nullptr;
    std::vector<Upanel*> captions;
    std::vector<QLabel*> values;

    void show_values() override;
    void set_texts() override;
    void tick() override;

    // The value panel of a row by its name (tests).
    QLabel* value(const char* name) const;
    bool on_bus() const;
};

class TKX2Frame_PrfNet_DU_Ident : public TKX2Frame_PrfIdent {
public:
    explicit TKX2Frame_PrfNet_DU_Ident(int image);
};
class TKX2Frame_PrfNet_DO_Ident : public TKX2Frame_PrfIdent {
public:
    explicit TKX2Frame_PrfNet_DO_Ident(int image);
};
class TKX2Frame_PrfNet_AccServ : public TKX2Frame_PrfIdent {
public:
    explicit TKX2Frame_PrfNet_AccServ(int image);
};
class TKX2Frame_PrfBus_DU_Ident : public TKX2Frame_PrfIdent {
public:
    explicit TKX2Frame_PrfBus_DU_Ident(int image);
};

Vpage* KX2prfnet_du_ident_make(const _Page_Node* node, int image);
Vpage* KX2prfnet_do_ident_make(const _Page_Node* node, int image);
Vpage* KX2prfnet_access_make(const _Page_Node* node, int image);
Vpage* KX2prfbus_du_ident_make(const _Page_Node* node, int image);
