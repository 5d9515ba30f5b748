#pragma once
// Texts of the firmware update (Italian, English, French).
#include "core/Messaggi.h"

extern Msg3 fwm_error;           // caption of the S-record errors
extern Msg3 fwm_srec_not_srec;   // first character
extern Msg3 fwm_srec_type;       // record type
extern Msg3 fwm_srec_count;      // count digits
extern Msg3 fwm_srec_length;     // line length
extern Msg3 fwm_srec_checksum;   // checksum
extern Msg3 fwm_srec_address;    // address (also: the image has too many pages)
extern Msg3 fwm_cdx_checksum;    // XOR check of a .cdx file
extern Msg3 fwm_cdx_corrupt;     // record count or header
extern Msg3 fwm_incompatible;    // "Incompatible firmware drive!"
extern Msg3 fwm_loader_timeout;  // the drive did not come up in its loader
extern Msg3 fwm_wait_end;        // closing during a run
extern Msg3 fwm_download;        // first message line while programming
extern Msg3 fwm_no_turn_off;     // second message line while programming
extern Msg3 fwm_success;         // second message line after a run
extern Msg3 fwm_caption;         // window caption
extern Msg3 fwm_settings_group;
extern Msg3 fwm_device_group;
extern Msg3 fwm_device;
extern Msg3 fwm_current_size;
extern Msg3 fwm_exit;
extern Msg3 fwm_hint_disconnect;
extern Msg3 fwm_hint_load;
extern Msg3 fwm_hint_prog;
extern Msg3 fwm_hint_usb;
extern Msg3 fwm_data_file;
extern Msg3 fwm_start_address;
extern Msg3 fwm_end_address;
extern Msg3 fwm_size_firmware;
extern Msg3 fwm_setup_com;
extern Msg3 fwm_flash_writing;
extern Msg3 fwm_time_writing;
extern Msg3 fwm_cdx_write_failed;  // the .cdx file of the debug mode could not be written
extern Msg3 fwm_cdx_replace;       // overwrite question for the .cdx file (%1: its name)
extern Msg3 fwm_run_failed;        // the loader failed one step three times
extern Msg3 fwm_kx1_no_boot_data;  // the serial boot mode without its boot-data file
extern Msg3 fwm_boot_failed;       // the boot device failed three restarts in a row
extern Msg3 fwm_boot_inquiry_sum;  // ... and its inquiry reply had a wrong sum

// Not translated.
extern const char* const fwm_mot_refused;

// KX1 flash window.
extern Msg3 fwm_error_writing;     // second message line after a failed run
extern Msg3 fwm_hint_serial;       // port combo hint
extern Msg3 fwm_flash_verifing;    // phase 3
extern Msg3 fwm_verify_ok;         // phase cell after a read-back without mismatch
extern Msg3 fwm_write_ok;          // phase cell after writing
extern Msg3 fwm_setup_ok;          // phase cell after routine A
extern Msg3 fwm_bit_rate_short;    // phase cell: bit-rate refusal
extern Msg3 fwm_verify_short;      // phase cell: verify mismatch
extern Msg3 fwm_bit_rate_error;    // box of the bit-rate refusal
extern Msg3 fwm_verify_error;      // box of the verify mismatch
extern Msg3 fwm_boot_unavailable;  // the S-record image needs the boot mode, which is not available
