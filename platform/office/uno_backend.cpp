// The automation object model on LibreOffice through its C++ UNO API: the
// application, its document collection, the documents and a workbook's sheets, each
// a node whose members make calls into the office of their session (uno_session).
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/sheet/XPrintAreas.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/view/XRenderable.hpp>
#include <osl/file.hxx>

#include "platform/ascii.hpp"
#include "platform/fs.hpp"
#include "platform/office/node.hpp"
#include "platform/office/office_process.hpp"
#include "platform/office/uno_session.hpp"

namespace css = com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

namespace office {

namespace detail {

namespace {

// Counts the initialize() calls on this thread that uninitialize() has not yet matched. Being
// thread_local, it starts at 0 in every thread, so application() refuses a thread that has not
// called initialize() itself, whatever other threads have done.
thread_local int initialisations = 0;

// The name must be plain ASCII, which createFromAscii requires; the callers here pass literals.
css::beans::PropertyValue property(const char* name, const Any& value) {
  css::beans::PropertyValue p;
  p.Name = OUString::createFromAscii(name);
  p.Value = value;
  return p;
}

// Compares whole texts without regard to ASCII case, since callers may write member names in any
// case. The final test needs both texts to end together: "sheets" matches "Sheets", but "Sheet"
// stops at i = 5 with an 's' left in b and does not match.
bool same_ascii_text(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (platform::ascii_lower(a[i]) != platform::ascii_lower(b[i])) return false;
  }
  return i == a.size() && b[i] == '\0';
}

// ApplicationNode::get compares the requested member with this one name, so an application offers
// only its own collection: "Workbooks" asked of Word is an unknown member.
const char* collection_of(Kind kind) {
  switch (kind) {
    case Kind::Word:
      return "Documents";
    case Kind::Excel:
      return "Workbooks";
    case Kind::PowerPoint:
      return "Presentations";
  }
  return "";
}

// Serves only the wording of the errors that load() throws.
const char* application_name(Kind kind) {
  switch (kind) {
    case Kind::Word:
      return "Word";
    case Kind::Excel:
      return "Excel";
    case Kind::PowerPoint:
      return "PowerPoint";
  }
  return "";
}

// The import filters whose documents the application itself would open. Anything
// else that the office manages to read (random bytes come in as plain text) is no
// document of that application.
bool accepted_filter(Kind kind, const std::string& filter) {
  // These are the office's internal filter names and must match its spelling exactly, "Vorlage"
  // included; unlike member names they are compared with regard to case. The lists are built once,
  // on first use, and the office's own formats ("writer8" here) count as accepted beside the
  // Microsoft ones.
  static const std::vector<std::string> word = {"MS Word 2007 XML",
                                                "MS Word 2007 XML Template",
                                                "MS Word 2007 XML VBA",
                                                "Office Open XML Text",
                                                "Office Open XML Text Template",
                                                "MS Word 97",
                                                "MS Word 97 Vorlage",
                                                "MS Word 95",
                                                "MS Word 95 Vorlage",
                                                "MS WinWord 6.0",
                                                "MS WinWord 5",
                                                "Rich Text Format",
                                                "writer8",
                                                "writer8_template"};
  static const std::vector<std::string> excel = {"Calc MS Excel 2007 XML",
                                                 "Calc MS Excel 2007 XML Template",
                                                 "Calc MS Excel 2007 VBA XML",
                                                 "Calc MS Excel 2007 Binary",
                                                 "Calc Office Open XML",
                                                 "Calc Office Open XML Template",
                                                 "MS Excel 97",
                                                 "MS Excel 97 Vorlage/Template",
                                                 "MS Excel 95",
                                                 "MS Excel 95 Vorlage/Template",
                                                 "MS Excel 5.0/95",
                                                 "MS Excel 5.0/95 Vorlage/Template",
                                                 "MS Excel 4.0",
                                                 "MS Excel 4.0 Vorlage/Template",
                                                 "MS Excel 2003 XML Orcus",
                                                 "calc8",
                                                 "calc8_template"};
  static const std::vector<std::string> powerpoint = {"Impress MS PowerPoint 2007 XML",
                                                      "Impress MS PowerPoint 2007 XML AutoPlay",
                                                      "Impress MS PowerPoint 2007 XML Template",
                                                      "Impress MS PowerPoint 2007 XML VBA",
                                                      "Impress Office Open XML",
                                                      "Impress Office Open XML AutoPlay",
                                                      "Impress Office Open XML Template",
                                                      "MS PowerPoint 97",
                                                      "MS PowerPoint 97 AutoPlay",
                                                      "MS PowerPoint 97 Vorlage",
                                                      "impress8",
                                                      "impress8_template"};
  // PowerPoint is the fallback of this choice, so a further Kind would be checked against the
  // presentation filters until it gets a list of its own.
  const std::vector<std::string>& list = kind == Kind::Word ? word : kind == Kind::Excel ? excel : powerpoint;
  for (const std::string& f : list) {
    if (f == filter) return true;
  }
  return false;
}

// Hides the function of the same name in detail for unqualified calls in this namespace. The call
// for absolute paths is therefore qualified; without the qualifier it would come back here and
// recurse without end. Other paths go through the conversion of the osl library.
OUString file_url(const std::string& path) {
  // The office takes the escaped bytes as they are; text decoded as UTF-8 would
  // name another file where the path is not UTF-8.
  if (!path.empty() && path[0] == '/') return ou(detail::file_url(path));
  OUString url;
  if (osl::FileBase::getFileURLFromSystemPath(ou(path), url) != osl::FileBase::E_None) {
    throw Error("not a valid path: " + path);
  }
  return url;
}

// Reports just the first name of the list, which is why Open can pass it one argument at a time.
void no_named(const std::vector<NamedArg>& named) {
  if (!named.empty()) throw Error("unknown named argument: " + named.front().name);
}

// Looks up one argument by position, then by name, so a positional value wins when both are given.
// With args holding one value, index 1 falls through to the named list. The result points into the
// caller's vectors and must not outlive them; null means the argument was not given.
const Value* argument(const std::vector<Value>& args, std::size_t index, const std::vector<NamedArg>& named,
                      const char* name) {
  if (index < args.size()) return &args[index];
  for (const NamedArg& n : named) {
    if (same_ascii_text(n.name, name)) return &n.value;
  }
  return nullptr;
}

// SheetNode needs only a pointer to the document here. Its get() and call() are defined after
// DocumentNode because they use that class's members.
class DocumentNode;

// Stands for a sheet by its position, not by a reference to the office's sheet object: each use
// looks the sheet up again through the workbook. It therefore means whatever sheet is at that
// position at the time of the call.
class SheetNode : public Node {
 public:
  SheetNode(std::shared_ptr<DocumentNode> workbook, sal_Int32 index) : workbook_(std::move(workbook)), index_(index) {}
  Value get(const std::string& member) override;
  void put(const std::string& member, const Value&) override { throw unknown_member(member); }
  Value call(const std::string& member, const std::vector<Value>& args, const std::vector<NamedArg>& named) override;
  std::vector<Object> items() override { throw Error("the sheet is no collection"); }

 private:
  // Shared with the document's other nodes, so a sheet keeps its document node and session alive,
  // and finds the document closed once any holder has closed it.
  std::shared_ptr<DocumentNode> workbook_;
  // Counts from 0 in tab order, hidden sheets included, as sheets() does.
  sal_Int32 index_;
};

// Must be owned by a shared_ptr, as load's caller arranges with make_shared: the Sheets member
// hands out shared_from_this(), which throws for an object without such an owner.
class DocumentNode : public Node, public std::enable_shared_from_this<DocumentNode> {
 public:
  DocumentNode(std::shared_ptr<Session> session, Reference<css::lang::XComponent> doc)
      : session_(std::move(session)), doc_(std::move(doc)) {}

  Value get(const std::string& member) override {
    // Only a workbook has sheets; on a Word or PowerPoint document the same name falls through to
    // the unknown member error.
    if (session_->kind() == Kind::Excel && same_ascii_text(member, "Sheets")) {
      return Object(std::make_shared<SheetsNode>(shared_from_this()));
    }
    throw unknown_member(member);
  }

  void put(const std::string& member, const Value&) override { throw unknown_member(member); }

  Value call(const std::string& member, const std::vector<Value>& args, const std::vector<NamedArg>& named) override {
    // A workbook has no SaveAs here; its PDF output goes sheet by sheet through SheetNode's
    // ExportAsFixedFormat.
    if (session_->kind() != Kind::Excel && same_ascii_text(member, "SaveAs")) {
      const Value* path = argument(args, 0, named, "FileName");
      const Value* format = argument(args, 1, named, "FileFormat");
      if (path == nullptr) throw Error("SaveAs needs a file name");
      // The format number differs by application: 17 is accepted from Word and 32 from PowerPoint.
      // Passing 17 to a presentation is refused, and so is leaving the format out, because no
      // other format could be produced as a default.
      const int pdf_format = session_->kind() == Kind::Word ? 17 : 32;
      if (format == nullptr || format->as_int() != pdf_format) throw Error("only the PDF file format is supported");
      const char* filter = session_->kind() == Kind::Word ? "writer_pdf_Export" : "impress_pdf_Export";
      store(path->as_string(), filter);
      return {};
    }
    if (same_ascii_text(member, "Close")) {
      // Excel's Close(false): the changes made for the export are never saved.
      close();
      return {};
    }
    throw unknown_member(member);
  }

  std::vector<Object> items() override { throw Error("the document is no collection"); }

  Session& session() { return *session_; }

  // Every use of the document goes through this check, so a member called after Close gives a
  // clear error instead of a call on an empty reference.
  Reference<css::lang::XComponent> doc() const {
    if (!doc_.is()) throw Error("the document is closed");
    return doc_;
  }

  // The filter name decides the output format, not the extension of the path. storeToURL writes a
  // copy and leaves the document's own location and modified state as they were, which storeAsURL
  // would not.
  void store(const std::string& path, const char* filter) {
    const OUString url = file_url(path);
    Sequence<css::beans::PropertyValue> props(1);
    props.getArray()[0] = property("FilterName", Any(OUString::createFromAscii(filter)));
    session_->call([&] { Reference<css::frame::XStorable>(doc(), UNO_QUERY_THROW)->storeToURL(url, props); });
  }

  void close() {
    // The argument true hands over ownership: if something in the office vetoes the close for now,
    // it takes on the duty of closing the document later.
    session_->call([&] { Reference<css::util::XCloseable>(doc(), UNO_QUERY_THROW)->close(true); });
    // Reached only when the call succeeded; if it throws, the reference stays and Close can be
    // tried again.
    doc_.clear();
  }

  // The workbook's sheets in tab order, hidden ones included.
  Reference<css::container::XIndexAccess> sheets() {
    // Other methods call this from inside a session call of their own, so session calls must be
    // able to nest. The query throws when the document is not a spreadsheet.
    return session_->call([&] {
      const Reference<css::sheet::XSpreadsheetDocument> book(doc(), UNO_QUERY_THROW);
      return Reference<css::container::XIndexAccess>(book->getSheets(), UNO_QUERY_THROW);
    });
  }

  // Writes only sheet `index` as PDF to `path`: that sheet shown with its own print
  // areas (the whole sheet when it has none), every other one hidden and without
  // any. A workbook whose structure is protected refuses the hiding and showing, but
  // a sheet without print areas among sheets with some prints nothing, so its
  // visible sheets still export alone, and its protection stays as it is.
  void export_sheet(sal_Int32 index, const std::string& path) {
    session_->call([&] {
      const Reference<css::container::XIndexAccess> all = sheets();
      const sal_Int32 count = all->getCount();
      // Read once, before the first export changes anything. Exporting sheet 0 of three empties
      // the print areas of sheets 1 and 2, so reading them again for sheet 1 would lose the user's
      // ranges; saved_areas_[1] still has them.
      if (saved_areas_.empty()) {
        for (sal_Int32 i = 0; i < count; ++i) {
          const Reference<css::sheet::XPrintAreas> areas(all->getByIndex(i), UNO_QUERY_THROW);
          saved_areas_.push_back(areas->getPrintAreas());
        }
      }
      // The saved areas are matched to sheets by position alone. If a sheet was added or removed
      // since they were read, the positions may no longer agree, so the export stops before any
      // sheet is altered.
      if (index >= count || static_cast<std::size_t>(count) != saved_areas_.size()) {
        throw Error("the workbook's sheets have changed");
      }
      const Reference<css::beans::XPropertySet> shown(all->getByIndex(index), UNO_QUERY_THROW);
      // Shown before the others are hidden, because a spreadsheet must keep at least one visible
      // sheet: after an export of sheet 0 only that one is visible, and hiding it first for sheet
      // 1 would be refused.
      shown->setPropertyValue("IsVisible", Any(true));
      Reference<css::sheet::XPrintAreas>(shown, UNO_QUERY_THROW)->setPrintAreas(saved_areas_[index]);
      // An empty list by itself means no print area at all, not the whole sheet, so a sheet that
      // had none is switched to automatic printing of its whole content.
      if (saved_areas_[index].getLength() == 0) shown->setPropertyValue("AutomaticPrintArea", Any(true));
      for (sal_Int32 i = 0; i < count; ++i) {
        if (i == index) continue;
        const Reference<css::beans::XPropertySet> other(all->getByIndex(i), UNO_QUERY_THROW);
        other->setPropertyValue("IsVisible", Any(false));
        Reference<css::sheet::XPrintAreas>(other, UNO_QUERY_THROW)
            ->setPrintAreas(Sequence<css::table::CellRangeAddress>());
      }
      // Asked only after visibility and print areas are set, since the pages depend on both, and
      // before the file is written, so that a refused sheet leaves no PDF behind.
      if (!prints_page_of(index)) {
        bool visible = false;
        // Reading the property back tells the two causes apart: a sheet that is still hidden after
        // being set visible was kept so by the protection, while a visible one simply yields no
        // page.
        shown->getPropertyValue("IsVisible") >>= visible;
        if (!visible) throw Error("the sheet is hidden and the workbook's structure is protected");
        throw Error("the sheet has nothing to print");
      }
    });
    // Runs after the call above has ended, as a session call of its own. The visibility and print
    // areas set there stay in the document in memory, and the next export sets them afresh for its
    // own sheet.
    store(path, "calc_pdf_Export");
  }

 private:
  // Holds the workbook and no list of sheets, so the count is asked of the office each time.
  class SheetsNode : public Node {
   public:
    explicit SheetsNode(std::shared_ptr<DocumentNode> workbook) : workbook_(std::move(workbook)) {}
    Value get(const std::string& member) override {
      if (same_ascii_text(member, "Count")) {
        // getCount() is itself a call into the office, so it stands inside the session call
        // together with the fetching of the sheets.
        return static_cast<int>(workbook_->session().call([&] { return workbook_->sheets()->getCount(); }));
      }
      throw unknown_member(member);
    }
    void put(const std::string& member, const Value&) override { throw unknown_member(member); }
    Value call(const std::string& member, const std::vector<Value>&, const std::vector<NamedArg>&) override {
      throw unknown_member(member);
    }
    std::vector<Object> items() override {
      const sal_Int32 count = workbook_->session().call([&] { return workbook_->sheets()->getCount(); });
      std::vector<Object> list;
      // Making the nodes needs no further call to the office: a count of 3 gives nodes for
      // positions 0, 1 and 2, and a sheet is first looked up when one of its members is used.
      for (sal_Int32 i = 0; i < count; ++i) list.emplace_back(std::make_shared<SheetNode>(workbook_, i));
      return list;
    }

   private:
    std::shared_ptr<DocumentNode> workbook_;
  };

  // Whether the export as it stands gives sheet `index` a page. A sheet that the
  // office would not print (no content, nothing drawn, no border or fill that shows)
  // still exports as one blank page, but that page comes from no sheet; Excel
  // refuses to export such a sheet, and so does this layer.
  bool prints_page_of(sal_Int32 index) {
    const Reference<css::view::XRenderable> renderer(doc(), UNO_QUERY_THROW);
    Sequence<css::beans::PropertyValue> options(1);
    options.getArray()[0] = property("IsPrinter", Any(false));
    // Passing the document itself as the selection asks for the pages of the whole document, as
    // the export to PDF will lay them out.
    const Any whole(doc());
    const sal_Int32 pages = renderer->getRendererCount(whole, options);
    for (sal_Int32 page = 0; page < pages; ++page) {
      for (const css::beans::PropertyValue& p : renderer->getRenderer(page, whole, options)) {
        css::table::CellRangeAddress source;
        // The name is tested first, so the value is unpacked only for the property that holds a
        // cell range. For index 2, a page whose range has Sheet equal to 2 settles the answer at
        // once; a page without such a range never counts.
        if (p.Name == "SourceRange" && (p.Value >>= source) && source.Sheet == index) return true;
      }
    }
    return false;
  }

  // Shared by all nodes of one application object, so the session is destroyed, and its office
  // ended, only after the last node that holds it is gone.
  std::shared_ptr<Session> session_;
  // Empty once the document is closed; read it through doc(), which checks for that.
  Reference<css::lang::XComponent> doc_;
  // One entry per sheet, by position, as they were before the first export; an entry of length 0
  // is a sheet without print areas.
  std::vector<Sequence<css::table::CellRangeAddress>> saved_areas_;
};

Value SheetNode::get(const std::string& member) {
  if (same_ascii_text(member, "Name")) {
    // Both the lookup by position and getName() go to the office, so they share one session call;
    // the conversion to UTF-8 happens afterwards on the returned text.
    return u8(workbook_->session().call([&] {
      const Reference<css::container::XNamed> sheet(workbook_->sheets()->getByIndex(index_), UNO_QUERY_THROW);
      return sheet->getName();
    }));
  }
  throw unknown_member(member);
}

Value SheetNode::call(const std::string& member, const std::vector<Value>& args, const std::vector<NamedArg>& named) {
  if (same_ascii_text(member, "ExportAsFixedFormat")) {
    const Value* type = argument(args, 0, named, "Type");
    const Value* path = argument(args, 1, named, "Filename");
    if (type == nullptr || path == nullptr) throw Error("ExportAsFixedFormat needs a type and a file name");
    // Type 0 is PDF, so ExportAsFixedFormat(0, "/tmp/a.pdf") is accepted and any other type is
    // refused before the workbook is touched.
    if (type->as_int() != 0) throw Error("only the PDF type is supported");
    workbook_->export_sheet(index_, path->as_string());
    return {};
  }
  throw unknown_member(member);
}

class CollectionNode : public Node {
 public:
  explicit CollectionNode(std::shared_ptr<Session> session) : session_(std::move(session)) {}
  Value get(const std::string& member) override { throw unknown_member(member); }
  void put(const std::string& member, const Value&) override { throw unknown_member(member); }

  Value call(const std::string& member, const std::vector<Value>& args, const std::vector<NamedArg>& named) override {
    if (!same_ascii_text(member, "Open")) throw unknown_member(member);
    // The file name must come by position, because the loop below rejects a named one as unknown.
    if (args.empty()) throw Error("Open needs a file name");
    for (const NamedArg& n : named) {
      // Documents always open without a window here.
      if (!(session_->kind() == Kind::PowerPoint && same_ascii_text(n.name, "WithWindow"))) no_named({n});
    }
    return Object(std::make_shared<DocumentNode>(session_, load(args[0].as_string())));
  }

  std::vector<Object> items() override { throw Error("enumerating open documents is not supported"); }

 private:
  Reference<css::lang::XComponent> load(const std::string& path) {
    const Kind kind = session_->kind();
    // Checked here, before the office is involved, so that a wrong path gets an error of its own
    // rather than the general one for documents that cannot be opened.
    if (!platform::is_regular_file(path)) throw Error("file not found: " + path);
    // The office opens an empty file as an empty document; the application would not.
    if (platform::file_size(path) == 0) throw Error("the file is empty: " + path);
    const OUString url = file_url(path);
    // The size must equal the number of entries filled in below, since p writes into this storage
    // without a bounds check.
    Sequence<css::beans::PropertyValue> props(4);
    css::beans::PropertyValue* p = props.getArray();
    p[0] = property("Hidden", Any(true));
    // A workbook is changed in memory for the sheet-by-sheet export (never saved).
    p[1] = property("ReadOnly", Any(kind != Kind::Excel));
    // With this and the next setting, opening a document neither runs its macros nor updates its
    // links, whatever the user's office is configured to do.
    p[2] = property("MacroExecutionMode", Any(css::document::MacroExecMode::NEVER_EXECUTE));
    p[3] = property("UpdateDocMode", Any(css::document::UpdateDocMode::NO_UPDATE));
    // Throws when the application has quit, so a collection kept from before Quit cannot open
    // anything.
    const Reference<css::frame::XDesktop2> desktop = session_->desktop();
    const Reference<css::lang::XComponent> doc =
        session_->call([&] { return desktop->loadComponentFromURL(url, "_blank", 0, props); });
    // The office may return an empty reference instead of throwing when it cannot load a file, so
    // both ways of failing have to be covered.
    if (!doc.is()) throw Error(std::string(application_name(kind)) + " cannot open the document: " + path);
    std::string filter;
    session_->call([&] {
      const Reference<css::frame::XModel> model(doc, UNO_QUERY_THROW);
      // After loading, the model's arguments name the filter that the office chose by looking at
      // the file. If none is listed, the text stays empty, matches no entry and the document is
      // refused.
      for (const css::beans::PropertyValue& arg : model->getArgs()) {
        OUString name;
        if (arg.Name == "FilterName" && (arg.Value >>= name)) filter = u8(name);
      }
    });
    if (!accepted_filter(kind, filter)) {
      // A failure to close is swallowed so that the caller gets the real reason, the wrong kind of
      // document, and not a secondary error.
      try {
        session_->call([&] { Reference<css::util::XCloseable>(doc, UNO_QUERY_THROW)->close(true); });
      } catch (const Error&) {
        // The document goes with the office at Quit.
      }
      throw Error("not a " + std::string(application_name(kind)) + " document (read as \"" + filter + "\"): " + path);
    }
    return doc;
  }

  std::shared_ptr<Session> session_;
};

class ApplicationNode : public Node {
 public:
  explicit ApplicationNode(std::shared_ptr<Session> session) : session_(std::move(session)) {}

  Value get(const std::string& member) override {
    if (same_ascii_text(member, collection_of(session_->kind()))) {
      // Called only for its check: it throws when the application has quit, so the error comes
      // here and not first at Open.
      session_->desktop();
      return Object(std::make_shared<CollectionNode>(session_));
    }
    if (same_ascii_text(member, "Visible")) return visible_;
    if (same_ascii_text(member, "DisplayAlerts")) return display_alerts_;
    throw unknown_member(member);
  }

  // The office runs headless: it shows no window and no alert whatever is set.
  void put(const std::string& member, const Value& value) override {
    if (same_ascii_text(member, "Visible")) {
      visible_ = value.as_bool();
    } else if (same_ascii_text(member, "DisplayAlerts")) {
      display_alerts_ = value.as_bool();
    } else {
      throw unknown_member(member);
    }
  }

  Value call(const std::string& member, const std::vector<Value>&, const std::vector<NamedArg>& named) override {
    if (!same_ascii_text(member, "Quit")) throw unknown_member(member);
    no_named(named);
    // Session::end() does its work once, so a second Quit returns without effect. An error is
    // passed on when the office refused to terminate.
    session_->end();
    return {};
  }

  std::vector<Object> items() override { throw Error("the application is no collection"); }

 private:
  std::shared_ptr<Session> session_;
  // These two flags are only remembered so that a caller reads back what it set; they are not sent
  // to the office.
  bool visible_ = false;
  bool display_alerts_ = true;
};

}  // namespace

}  // namespace detail

// Calls nest: after two of these and one uninitialize() the count is 1 and application() still
// works on this thread.
void initialize() { ++detail::initialisations; }

void uninitialize() {
  // Checked before the decrement so that an unmatched call cannot make the count negative, which
  // application() would take for initialised.
  if (detail::initialisations == 0) throw Error("CoInitialize has not been called.");
  --detail::initialisations;
}

Object application(const std::string& prog_id, Instance instance) {
  using detail::Kind;
  // Comes before the class name is examined, so a thread that is not initialised gets this error
  // even for an unknown name.
  if (detail::initialisations == 0) throw Error("CoInitialize has not been called.");
  Kind kind;
  if (detail::same_ascii_text(prog_id, "Word.Application")) {
    kind = Kind::Word;
  } else if (detail::same_ascii_text(prog_id, "Excel.Application")) {
    kind = Kind::Excel;
  } else if (detail::same_ascii_text(prog_id, "PowerPoint.Application")) {
    kind = Kind::PowerPoint;
  } else {
    throw Error("Invalid class string: " + prog_id);
  }
  auto session = std::make_shared<detail::Session>(kind);
  // If open() throws, the session held here is destroyed on the way out and its destructor ends
  // whatever had been started. The application node is made only for a session that has a desktop.
  session->open(instance);
  return Object(std::make_shared<detail::ApplicationNode>(std::move(session)));
}

}  // namespace office
