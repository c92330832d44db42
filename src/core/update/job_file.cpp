/*
 * Turns the choices of one update into an XML job document and saves it. Compile_XML_Parameter
 * holds the document for the length of the call, build_update_job fills in the settings and then
 * the operations, and append_operation adds one element per image. No state outlives a call, so
 * each save depends on the given job alone.
 */
#include "update/job_file.h"

#include "formats/project_files.h"
#include "util/xml.h"

namespace varnisto {

namespace {

// Filled by position in build_update_job. The four texts in the middle share one type, so a
// swapped pair would still compile and put values under the wrong elements. The pointers are not
// owned; the callers pass string literals.
struct OperationTexts {
    std::filesystem::path file_name;
    const char* start_address;
    const char* bank_type;
    const char* write_css;
    const char* address_css;
    bool go_to_app_after;
};

void append_operation(pugi::xml_node operations, const OperationTexts& op, bool read_back) {
    pugi::xml_node o = operations.append_child("Operation");
    append_text_element(o, "Ope_Protection_Enabled", "");
    append_text_element(o, "Ope_GoToBoot_Before", "0");
    append_text_element(o, "Ope_GoToApp_Before", "0");
    append_text_element(o, "Ope_IP_Address", "");
    append_text_element(o, "Ope_Port", "2008");
    append_text_element(o, "Ope_Port_Sec", "2007");
    append_text_element(o, "Ope_Erase_Memory", "0");
    append_text_element(o, "Ope_FileName", op.file_name.string());
    append_text_element(o, "Ope_Start_Address", op.start_address);
    append_text_element(o, "Ope_Memory_Type", "0");
    append_text_element(o, "Ope_Bank_Type", op.bank_type);
    append_text_element(o, "Ope_Read_Back", read_back ? "1" : "0");
    append_text_element(o, "Ope_Write_CSS", op.write_css);
    append_text_element(o, "Ope_Address_CSS", op.address_css);
    append_text_element(o, "Ope_Command_CSS", "0x0B");
    append_text_element(o, "Ope_GoToApp_After", op.go_to_app_after ? "1" : "0");
}

}  // namespace

std::string join_ip_texts(const std::array<std::string, 4>& fields) {
    // Empty fields keep their dots: "10", "0", "", "7" gives "10.0..7".
    return fields[0] + "." + fields[1] + "." + fields[2] + "." + fields[3];
}

void build_update_job(pugi::xml_document& doc, const UpdateJob& job) {
    // Drops what the document held before, so a second build into it does not leave two root
    // elements.
    doc.reset();
    pugi::xml_node root = doc.append_child("Ethernet_Update");
    append_text_element(root, "Version", "1000");
    append_text_element(root, "Title", job.maker_web_domain + " - QC31590 Ethernet Update");
    append_text_element(root, "IP_Address_Dev", job.ip_address);
    append_text_element(root, "Application_Port", "10000");
    append_text_element(root, "Boot_Port", "2008");
    append_text_element(root, "Boot_Port_Sec", "2007");
    append_text_element(root, "Address_Protection", "0x78000");
    append_text_element(root.append_child("Protections"), "Protection", job.protection_value);
    pugi::xml_node operations = root.append_child("Operations");

    // Option 0 passes both tests below and gives two operations, firmware first with
    // Ope_GoToApp_After "0", then configuration with "1". Options 1 and 2 pass one test each and
    // give a single operation with "1". With another value Operations stays empty.
    const int option = job.update_option;
    if (option == Update_Firmware_And_Configuration || option == Update_Firmware) {
        // Firmware alone sends the device back to its application at once; with the
        // configuration following, only the last operation does.
        append_operation(
            operations,
            {job.master_path / Firmware_File_Name, "0x8000", "1", "1", "0x78100", option == Update_Firmware},
            job.read_back);
    }
    if (option == Update_Firmware_And_Configuration || option == Update_Configuration) {
        append_operation(operations, {image_path(job.conf_path), "0x60000", "2", "0", "0x50100", true},
                         job.read_back);
    }
}

void Compile_XML_Parameter(const UpdateJob& job, const std::filesystem::path& app_path, int Type_dev) {
    (void)Type_dev;
    pugi::xml_document doc;
    build_update_job(doc, job);
    save_xml_atomic(doc, app_path / Update_Job_File_Name);
}

}  // namespace varnisto
