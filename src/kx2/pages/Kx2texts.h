#pragma once
// Texts of the encoder and resolver settings that the feedback, position loop and
// resolver settings pages share.
#include "core/Messaggi.h"

extern Msg3 KX2txt_encoder_input;       // "Ingresso encoder"
extern Msg3 KX2txt_resolver_poles;      // "Coppie polari resolver"
extern Msg3 KX2txt_resolver_precision;  // "Risoluzione resolver"
extern Msg3 KX2txt_resolver_settings;   // "Impostazioni resolver"
