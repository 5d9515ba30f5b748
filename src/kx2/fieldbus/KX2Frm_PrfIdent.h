#pragma once
// The Profidrive identification pages: drive-unit and drive-object identification of a
// Profinet drive (PNU 964, 975), the parameter access service (974 and the profile
// identification number 965) and the drive-unit identification of a Profibus drive
// (964, 965). Read-only rows of one value each, polled with one list read and taken
// while the link is up and the drive connected; the pages differ only in their
// description (rows, groups, formats).
#include "core/Vpage.h"

// Factories of the pages' tree nodes.
Vpage* KX2prfnet_du_ident_make(const _Page_Node* node, int image);
Vpage* KX2prfnet_do_ident_make(const _Page_Node* node, int image);
Vpage* KX2prfnet_access_make(const _Page_Node* node, int image);
Vpage* KX2prfbus_du_ident_make(const _Page_Node* node, int image);
