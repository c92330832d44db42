#pragma once
#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app_context.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace varnisto {

// Open configuration: lists the configuration folders and returns the chosen name; the
// main window activates it.
class TFOpenConf : public QDialog {
    Q_OBJECT
public:
    explicit TFOpenConf(AppContext& ctx, QWidget* parent = nullptr);

    // (Re)applies the texts from the string table.
    void Set_Lang();
    // Rereads the folder list and preselects the active configuration, else the first entry.
    void FormShow();
    // The name the dialog returns: the selected entry, empty when the list is empty.
    const std::string& Name_Conf() const { return Name_Conf_; }
    // The configuration names found at the last showing.
    const std::vector<std::string>& SL() const { return SL_; }

    // An image file and the name of the configuration to make from it; nullopt when the user
    // gave up. The dialog asks with a file chooser and a name prompt; tests put in their own.
    struct ImageChoice {
        std::filesystem::path image;
        std::string name;
    };
    using ImageAsk = std::function<std::optional<ImageChoice>()>;
    void set_image_ask(ImageAsk ask) { image_ask_ = std::move(ask); }

    // "From Image...": makes a new configuration from an image, lists what could not be
    // recovered, and closes with it as the chosen name.
    void From_Image();

    // A name the user types: title, label and the text offered; nullopt when the user gave up.
    // The dialog asks as "From Image..." does; tests put in their own.
    using NameAsk =
        std::function<std::optional<std::string>(const std::string&, const std::string&, const std::string&)>;
    void set_name_ask(NameAsk ask) { name_ask_ = std::move(ask); }

    // "Duplicate...": copies the selected configuration under a new name and closes with the
    // copy as the chosen name.
    void Duplicate();
    // "Rename...": a new name for the selected one; the active one stays active under it.
    void Rename();
    // "Delete...": after a question, moves the selected one to PROJECTS/.trash; when it was the
    // active one, none is active.
    void Delete();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void on_row_changed(int row);
    std::optional<ImageChoice> ask_for_image();
    std::optional<std::string> ask_for_name(const std::string& title, const std::string& label,
                                            const std::string& offered);
    // The selected configuration's name; empty when none is selected.
    std::string selected() const;
    bool is_active(const std::string& name) const;
    // Makes `name` active (empty: none) and remembers it in the settings at once.
    void set_active(const std::string& name);
    // Rereads the list and selects `name`.
    void reload(const std::string& name);

    AppContext& ctx_;
    std::vector<std::string> SL_;
    std::string Name_Conf_;
    QLabel* L_SW_Code_;
    QLabel* L_SW_Desc_;
    QLabel* Label1_;
    QListWidget* ListBox1_;
    QPushButton* Btn_OK_;
    QPushButton* Btn_Cancel_;
    QPushButton* Btn_From_Image_;
    QPushButton* Btn_Duplicate_;
    QPushButton* Btn_Rename_;
    QPushButton* Btn_Delete_;
    ImageAsk image_ask_;
    NameAsk name_ask_;
};

}  // namespace varnisto
