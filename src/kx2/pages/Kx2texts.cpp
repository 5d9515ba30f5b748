// Texts that several KX2 pages share.
#include "kx2/pages/Kx2texts.h"

// Holds the encoder and resolver captions as Msg3 texts, each in the order Italian, English,
// French, which a new entry must keep.
Msg3 KX2txt_encoder_input = {"Ingresso encoder", "Encoder input", "Entr\u00e9e du encoder"};
Msg3 KX2txt_resolver_poles = {"Coppie polari resolver", "Resolver polar pairs", "Paires polaires resolver"};
Msg3 KX2txt_resolver_precision = {"Risoluzione resolver", "Resolver precision", "Pr\u00e9cision du r\u00e9solveur"};
Msg3 KX2txt_resolver_settings = {"Impostazioni resolver", "Resolver settings", "Configurations resolver"};
