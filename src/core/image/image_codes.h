#pragma once
// Codes of the image build. The texts of each project file and their codes are kept by that
// file's module under formats/ (the DALI files: formats/dali_access_format.h and
// formats/dali2_access_format.h); TextCode, code_of and text_of come from formats/text_code.h.
#include "formats/text_code.h"
