/*
 * Builds the open commands for one file from GIO's application registry and launches the one
 * chosen. ContextMenuOf checks that the file exists, asks GIO for its content type, then adds the
 * default application, the others registered for that type and the file manager, in that order.
 * Each command is stored twice at one index: as text and icon for the caller, and as the GIO
 * objects that InvokeCommand launches. Owners based on unique_ptr release what GLib hands out,
 * also when an exception passes through.
 */
#include "accessories/GioShell.h"

#include "pipeline/core/LumoraError.h"

#include <QFile>
#include <filesystem>
#include <system_error>

// GIO uses "signals" as a field name, which Qt defines as a keyword; this file uses no Qt signals.
#undef signals
#include <gio/gio.h>

namespace lumora {

namespace {

// A unique_ptr does not call its deleter for null, so the result of a GIO call can be wrapped
// before it is tested.
struct TUnrefGObject {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename TGObjectType> using TGObjectRef = std::unique_ptr<TGObjectType, TUnrefGObject>;

struct TFreeGError {
    void operator()(GError* error) const { g_error_free(error); }
};
using TGErrorOwner = std::unique_ptr<GError, TFreeGError>;

struct TFreeGMemory {
    void operator()(gpointer memory) const { g_free(memory); }
};
using TGString = std::unique_ptr<char, TFreeGMemory>;

// A list that owns a reference to each of its elements.
struct TFreeObjectList {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using TGObjectList = std::unique_ptr<GList, TFreeObjectList>;

// A list that borrows its elements.
struct TFreeList {
    // Frees the links alone; the elements must outlive the list.
    void operator()(GList* list) const { g_list_free(list); }
};
using TGList = std::unique_ptr<GList, TFreeList>;

// Takes a further reference, so the caller's own stays valid and each is released separately.
template <typename TGObjectType> TGObjectRef<TGObjectType> AddRef(TGObjectType* object) {
    return TGObjectRef<TGObjectType>(static_cast<TGObjectType*>(g_object_ref(object)));
}

// Code 0 gives the fixed sentence and ignores the text; code 2 gives "System Error.  Code: 2."
// with the text on the next line.
std::string SystemErrorText(int code, const std::string& text) {
    if (code == 0) return "A call to an OS function failed";
    return "System Error.  Code: " + std::to_string(code) + ".\r\n" + text;
}

// Takes ownership of raw, which is freed as the exception leaves, after its message has been
// copied into the exception's text.
[[noreturn]] void ThrowGError(GError* raw) {
    const TGErrorOwner error(raw);
    if (!error) throw ELumoraError(SystemErrorText(0, {}));
    throw ELumoraError(SystemErrorText(error->code, error->message));
}

QIcon IconOf(GAppInfo* application) {
    // Borrowed from the application, so it is not released here. Null fails both type checks and
    // ends in an empty icon.
    GIcon* icon = g_app_info_get_icon(application);
    if (G_IS_THEMED_ICON(icon)) {
        // The names end with a null pointer and come in order of preference; the first one the
        // current theme has wins.
        for (const gchar* const* name = g_themed_icon_get_names(G_THEMED_ICON(icon)); *name; ++name) {
            const QIcon themed = QIcon::fromTheme(QString::fromUtf8(*name));
            if (!themed.isNull()) return themed;
        }
    } else if (G_IS_FILE_ICON(icon)) {
        const TGString path(g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon))));
        if (path) return QIcon(QFile::decodeName(path.get()));
    }
    return {};
}

class TGioFileContextMenu final : public IFileContextMenu {
  public:
    void Add(TShellCommand::TKind kind, TGObjectRef<GAppInfo> application, GFile* target) {
        FCommands.push_back(
            {kind, QString::fromUtf8(g_app_info_get_name(application.get())), IconOf(application.get())});
        // The application is moved only after its name and icon have been read above. The target
        // is shared, since every command for the file needs it.
        FLaunches.push_back({std::move(application), AddRef(target)});
    }

    const std::vector<TShellCommand>& Commands() const override { return FCommands; }

    void InvokeCommand(int verb) override {
        // An index out of range, negative ones included, throws std::out_of_range.
        const TLaunch& launch = FLaunches.at(verb);
        const TGList arguments(g_list_append(nullptr, launch.Target.get()));
        GError* error = nullptr;
        if (!g_app_info_launch(launch.Application.get(), arguments.get(), nullptr, &error))
            ThrowGError(error);
    }

  private:
    struct TLaunch {
        TGObjectRef<GAppInfo> Application;
        TGObjectRef<GFile> Target;
    };
    std::vector<TShellCommand> FCommands;
    std::vector<TLaunch> FLaunches; // one for each command, at the same position
};

} // namespace

std::unique_ptr<IFileContextMenu> TGioShell::ContextMenuOf(const QString& path) const {
    const QByteArray localPath = QFile::encodeName(path);
    // A picture moved or deleted since it was loaded is reported with the system's own words.
    std::error_code failure;
    if (!std::filesystem::exists(std::filesystem::status(localPath.constData(), failure)))
        throw ELumoraError(SystemErrorText(failure.value(), failure.message()));

    const TGObjectRef<GFile> file(g_file_new_for_path(localPath.constData()));
    GError* error = nullptr;
    const TGObjectRef<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                        G_FILE_QUERY_INFO_NONE, nullptr, &error));
    if (!info) ThrowGError(error);
    // The string belongs to info, which must stay alive until the lookups below are done.
    const char* contentType = g_file_info_get_content_type(info.get());
    if (!contentType) contentType = "application/octet-stream";

    auto menu = std::make_unique<TGioFileContextMenu>();
    using TKind = TShellCommand::TKind;
    // False also admits applications that accept only local paths, not URIs.
    const TGObjectRef<GAppInfo> defaultApplication(g_app_info_get_default_for_type(contentType, false));
    const TGObjectList applications(g_app_info_get_all_for_type(contentType));
    if (defaultApplication) menu->Add(TKind::OpenWithDefault, AddRef(defaultApplication.get()), file.get());
    for (GList* item = applications.get(); item; item = item->next) {
        auto* application = G_APP_INFO(item->data);
        // The list can contain the default application again: with A as default and A, B
        // registered, the menu gets A once, then B.
        if (defaultApplication && g_app_info_equal(application, defaultApplication.get())) continue;
        menu->Add(TKind::OpenWith, AddRef(application), file.get());
    }
    // The root folder has no parent, and then there is no folder command.
    const TGObjectRef<GFile> folder(g_file_get_parent(file.get()));
    TGObjectRef<GAppInfo> fileManager(g_app_info_get_default_for_type("inode/directory", false));
    if (folder && fileManager) menu->Add(TKind::OpenFolder, std::move(fileManager), folder.get());
    return menu;
}

} // namespace lumora
