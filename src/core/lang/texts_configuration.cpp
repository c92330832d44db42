#include "lang/default_texts.h"

namespace varnisto::default_texts {

void add_configuration(std::vector<std::string>& t) {
    // New configuration dialog.
    t[100] = "Create New Configuration";
    t[101] = "Create New Configuration";
    t[102] = "Name of the new Configuration";
    t[103] = "OK";
    t[104] = "Cancel";
    t[105] = "Error! Name project is not valid";
    t[106] = "Error! Name project is not valid because directory already exists";
    t[107] = "Error! Name Project is not valid";
    t[108] = "Insert here the name of new configuration";
    t[109] = "Confirm the Name of new Configuration";
    t[110] = "Cancel the New Configuration";

    // Open configuration dialog.
    t[200] = "Open Configuration";
    t[201] = "Open an Existing Configuration";
    t[202] = "List of Avaliable Configurations";
    t[203] = "OK";
    t[204] = "Cancel";
    t[205] = "Select from this list the configuration to open";
    t[206] = "Open the Selected Configuration";
    t[207] = "Cancel open of Configuration";
    t[208] = "From Image...";
    t[209] = "Make a new configuration from a configuration image (bank.bin) and open it";
    t[210] = "Configuration image";
    t[211] = "The configuration was made from the image. Not recovered from it:";
    // Its lines: what no image carries, then what this image's folder keeps only in part.
    t[212] = "Mnemonics of every row (left empty)";
    t[213] = "the Mnemonic in each access rule's Function, chosen by number (written as \"<number> - \")";
    t[214] = "rows that were disabled (only enabled rows reach the image)";
    t[215] =
        "the GATEWAY bytes while no gateway is used, and the DALI TimeOut while Switch Off DALI on TimeOut "
        "is "
        "clear (left at the dialog's defaults)";
    t[216] = "Disable DALI Scan (left clear)";
    t[217] =
        "ParGen.xml: the image holds the values of a configuration without it (baud rate 0), so none was "
        "written";
    t[218] =
        "kept, but dropped when the DALI Access dialog saves: DALI device %d Dimming Mode \"Start Break\"";
    t[219] = "kept, but dropped when the DALI Access dialog saves: access rule %d Event %d";
    t[220] = "the folder builds an image in which ";
    t[221] = "the folder does not build: ";
    // Between a field's value in the image and its value built from the folder.
    t[222] = " in the image, ";
    t[223] = " when built from the folder";
    // Parts of an image that no project file can hold.
    t[224] = "baud rate %d: no Baudrate item gives it";
    t[225] = "DALI-2 function %d: past the %d rows of the function table";
    t[226] = "DALI-2 function %d: function code %d names no Function";
    t[227] = "DALI-2 function %d: condition code %d names no Condition";
    t[228] = "DALI-2 function %d: a value that is not a number";
    t[229] = "Modbus read request %d: past the %d rows of the table";
    t[230] = "Modbus write request %d: past the %d rows of the table";
    t[231] = "Modbus request %d: function %d is neither a read nor a write";
    t[232] = "Duplicate...";
    t[233] = "Copy the selected configuration, whole, under a new name and open the copy";
    t[234] = "Rename...";
    t[235] = "Give the selected configuration a new name";
    t[236] = "Delete...";
    t[237] =
        "Move the selected configuration to the folder PROJECTS/.trash, from where it can be brought back by "
        "hand";
    t[238] = "Duplicate Configuration";
    t[239] = "Name of the copy";
    t[240] = "Rename Configuration";
    t[241] = "Error! The configuration could not be copied";
    t[242] = "Error! The configuration could not be renamed";
    t[243] = "Error! The configuration could not be moved to PROJECTS/.trash";
    t[244] = "New name of the configuration";
    t[245] = "Move this configuration folder to PROJECTS/.trash?";
}

}  // namespace varnisto::default_texts
