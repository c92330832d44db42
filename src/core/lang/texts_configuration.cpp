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
}

}  // namespace varnisto::default_texts
