// How building the launcher window grows with the number of maps.
//
// Builds real launcher windows (DISPLAY must be set) in game folders of 0,
// 100, 1,000 and 10,000 maps and prints each time as a ratio to the empty
// folder's, all from this one run. Then times the parts on their own, to
// tell the launcher's share from the toolkit's:
//   build     the window's constructor, as the application calls it;
//   show      showing the built window until the toolkit is idle;
//   close     destroying the window, as closing it does;
//   listing   the launcher's own work: reading the folder and picking the
//             map names (wxDir and MapNameFromFileName);
//   append    handing the names to a read-only combo box, as the window does;
//   default   selecting the default map "village" in that combo box (it is
//             not among the maps, so the search runs through the list);
//   detached  (GTK) the same names put into the combo box's list while the
//             list is detached from the combo box: what appending could
//             cost if the popup menu did not follow every single new row.
//
//   map_list_bench [--counts 0,100,1000,10000] [--repeat N] [--only STEP]
//
// --repeat takes the shortest of N runs of each (default 3; folders of 5,000
// maps and more are measured once). --only runs one step once for the last
// count, for a profiler to look at: window (build, show and close),
// listing, append (with default) or detached.
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/combobox.h>
#include <wx/dir.h>
#include <wx/evtloop.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

#include "fragments.h"
#include "kvel.h"
#include "pictures.h"

namespace
{
class BenchApp : public wxApp
{
public:
    virtual bool OnInit() wxOVERRIDE
    {
        AddStartupImageHandlers();
        return true;
    }
};

typedef std::chrono::steady_clock Clock;

double Milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Keeps the shortest of the times of runs 0, 1, ...
void Keep(double& best, double ms, int run)
{
    if (run == 0 || ms < best)
        best = ms;
}

void ProcessPending()
{
    while (wxTheApp->Pending())
        wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();
}

KVEL* NewWindow()
{
    return new KVEL(NULL, ID_KVEL, wxT("Morvane Launcher"), wxDefaultPosition, wxSize(330, 450),
                    wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
}

void DeleteWindow(wxWindow* window)
{
    window->Destroy();
    ProcessPending();
}

// A game folder of count maps, each with a map file only.
class Folder
{
public:
    explicit Folder(size_t count)
    {
        static int made = 0;
        m_path = wxFileName::GetTempDir() + wxFILE_SEP_PATH +
                 wxString::Format("morvane-bench-%lu-%d", wxGetProcessId(), ++made);
        const wxString base = MapFolder();
        if (!wxFileName::Mkdir(base, 0755, wxPATH_MKDIR_FULL))
        {
            std::fprintf(stderr, "cannot make %s\n", static_cast<const char*>(base.utf8_str()));
            std::exit(1);
        }
        for (size_t i = 0; i < count; i++)
            wxFFile(base + wxString::Format("map%05u.ogz", static_cast<unsigned>(i)), "wb").Close();
    }
    ~Folder() { wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE); }
    wxString Path() const { return m_path; }
    wxString MapFolder() const
    {
        return m_path + wxFILE_SEP_PATH + "packages" + wxFILE_SEP_PATH + "base" + wxFILE_SEP_PATH;
    }

private:
    wxString m_path;
};

// A read-only combo box of the map list's size, on a frame of its own.
struct ComboFrame
{
    ComboFrame()
    {
        frame = new wxFrame(NULL, wxID_ANY, wxT("bench"));
        combo = new wxComboBox(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(200, 30),
                               wxArrayString(), wxCB_READONLY);
    }
    ~ComboFrame() { DeleteWindow(frame); }
    wxFrame* frame;
    wxComboBox* combo;
};

// One window's life: built by its constructor as the application does,
// shown until the toolkit is idle, and destroyed as closing it does.
struct WindowTimes
{
    double build;
    double show;
    double close;
};

WindowTimes TimeWindow()
{
    WindowTimes t;
    Clock::time_point start = Clock::now();
    KVEL* window = NewWindow();
    t.build = Milliseconds(start, Clock::now());
    ProcessPending();

    start = Clock::now();
    window->Show(true);
    window->Update();
    ProcessPending();
    t.show = Milliseconds(start, Clock::now());

    start = Clock::now();
    DeleteWindow(window);
    t.close = Milliseconds(start, Clock::now());
    return t;
}

double TimeListing(const wxString& folder, size_t count)
{
    const Clock::time_point start = Clock::now();
    const wxArrayString maps = ListMaps(folder);
    const Clock::time_point end = Clock::now();
    if (maps.GetCount() != count)
    {
        std::fprintf(stderr, "listed %u maps of %u\n", static_cast<unsigned>(maps.GetCount()),
                     static_cast<unsigned>(count));
        std::exit(1);
    }
    return Milliseconds(start, end);
}

// Appending the maps to a new read-only combo box, and selecting the
// default in it: the times of both.
void TimeCombo(const wxArrayString& maps, double& append, double& defaultMap)
{
    wxFrame* frame = new wxFrame(NULL, wxID_ANY, wxT("bench"));
    wxComboBox* combo = new wxComboBox(frame, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                       wxSize(200, 30), wxArrayString(), wxCB_READONLY);
    const Clock::time_point t0 = Clock::now();
    if (!maps.IsEmpty())
        combo->Append(maps);
    const Clock::time_point t1 = Clock::now();
    combo->SetValue(wxT("village"));
    const Clock::time_point t2 = Clock::now();
    DeleteWindow(frame);
    append = Milliseconds(t0, t1);
    defaultMap = Milliseconds(t1, t2);
}

#ifdef __WXGTK__
// The few GTK calls the detached fill needs, looked up in the toolkit's
// already loaded GTK library (its headers are not needed for the launcher).
struct Gtk
{
    void* (*getModel)(void* combo);
    void (*setModel)(void* combo, void* model);
    int (*entryTextColumn)(void* combo);
    void (*insertWithValues)(void* store, void* iter, int position, ...);
    void* (*ref)(void* object);
    void (*unref)(void* object);

    bool Load()
    {
        return Find(getModel, "gtk_combo_box_get_model") && Find(setModel, "gtk_combo_box_set_model") &&
               Find(entryTextColumn, "gtk_combo_box_get_entry_text_column") &&
               Find(insertWithValues, "gtk_list_store_insert_with_values") &&
               Find(ref, "g_object_ref") && Find(unref, "g_object_unref");
    }

    template <typename F> static bool Find(F& function, const char* name)
    {
        function = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
        return function != NULL;
    }
};

// Appending the maps the way the toolkit could: the combo box's list is
// taken from it while it fills and given back afterwards, so that the popup
// menu makes its items once instead of reacting to every new row. Answers a
// negative time when the GTK calls are not to be found.
double TimeDetachedAppend(const wxArrayString& maps)
{
    Gtk gtk;
    if (!gtk.Load())
        return -1;
    wxFrame* frame = new wxFrame(NULL, wxID_ANY, wxT("bench"));
    wxComboBox* combo = new wxComboBox(frame, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                       wxSize(200, 30), wxArrayString(), wxCB_READONLY);
    void* widget = combo->GetHandle();
    const Clock::time_point start = Clock::now();
    void* store = gtk.ref(gtk.getModel(widget));
    gtk.setModel(widget, NULL);
    const int column = gtk.entryTextColumn(widget);
    for (size_t i = 0; i < maps.GetCount(); i++)
        gtk.insertWithValues(store, NULL, -1, column, static_cast<const char*>(maps[i].utf8_str()), -1);
    gtk.setModel(widget, store);
    gtk.unref(store);
    const Clock::time_point end = Clock::now();
    if (combo->GetCount() != maps.GetCount())
    {
        std::fprintf(stderr, "the detached fill gave %u items of %u\n",
                     static_cast<unsigned>(combo->GetCount()), static_cast<unsigned>(maps.GetCount()));
        std::exit(1);
    }
    DeleteWindow(frame);
    return Milliseconds(start, end);
}
#else
double TimeDetachedAppend(const wxArrayString&)
{
    return -1;
}
#endif

struct Figures
{
    size_t count;
    double window;
    double show;
    double listing;
    double append;
    double defaultMap;
    double detached;
    double close;
};

Figures Measure(const Folder& folder, size_t count, int repeat)
{
    Figures f;
    f.count = count;
    const wxArrayString maps = ListMaps(folder.MapFolder());
    for (int i = 0; i < repeat; i++)
    {
        const WindowTimes w = TimeWindow();
        const double listing = TimeListing(folder.MapFolder(), count);
        double append, defaultMap;
        TimeCombo(maps, append, defaultMap);
        const double detached = TimeDetachedAppend(maps);
        // The shortest of each: the least disturbed run.
        Keep(f.window, w.build, i);
        Keep(f.show, w.show, i);
        Keep(f.close, w.close, i);
        Keep(f.listing, listing, i);
        Keep(f.append, append, i);
        Keep(f.defaultMap, defaultMap, i);
        Keep(f.detached, detached, i);
    }
    return f;
}

// One step alone, once, for a profiler.
int RunOnly(const std::string& step, const Folder& folder, size_t count)
{
    if (step == "window")
        TimeWindow();
    else if (step == "listing")
        TimeListing(folder.MapFolder(), count);
    else if (step == "append" || step == "default")
    {
        double append, defaultMap;
        TimeCombo(ListMaps(folder.MapFolder()), append, defaultMap);
    }
    else if (step == "detached")
        TimeDetachedAppend(ListMaps(folder.MapFolder()));
    else
    {
        std::fprintf(stderr, "unknown step %s\n", step.c_str());
        return 2;
    }
    return 0;
}

double Ratio(double value, double base)
{
    return base > 0 ? value / base : 0;
}

void Print(const std::vector<Figures>& all)
{
    std::printf("Building the launcher window, against the empty folder (ratios from this run):\n");
    std::printf("%8s %12s %12s\n", "maps", "build", "build+show");
    const Figures& empty = all.front();
    for (size_t i = 0; i < all.size(); i++)
        std::printf("%8u %11.2fx %11.2fx\n", static_cast<unsigned>(all[i].count),
                    Ratio(all[i].window, empty.window),
                    Ratio(all[i].window + all[i].show, empty.window + empty.show));

    std::printf("\nThe parts, in ms (this machine, this run), and growth to the next size:\n");
    std::printf("%8s %9s %9s %9s %9s %9s %9s %9s\n", "maps", "build", "show", "close", "listing",
                "append", "default", "detached");
    for (size_t i = 0; i < all.size(); i++)
        std::printf("%8u %9.2f %9.2f %9.2f %9.3f %9.3f %9.3f %9.3f\n", static_cast<unsigned>(all[i].count),
                    all[i].window, all[i].show, all[i].close, all[i].listing, all[i].append,
                    all[i].defaultMap, all[i].detached);
    for (size_t i = 0; i + 1 < all.size(); i++)
    {
        const Figures& a = all[i];
        const Figures& b = all[i + 1];
        if (a.count == 0)
            continue;
        std::printf("%5u->%-5u maps x%.0f: build x%.1f, show x%.1f, close x%.1f, listing x%.1f, "
                    "append x%.1f, default x%.1f, detached x%.1f\n",
                    static_cast<unsigned>(a.count), static_cast<unsigned>(b.count),
                    static_cast<double>(b.count) / a.count, Ratio(b.window, a.window),
                    Ratio(b.show, a.show), Ratio(b.close, a.close), Ratio(b.listing, a.listing),
                    Ratio(b.append, a.append), Ratio(b.defaultMap, a.defaultMap),
                    Ratio(b.detached, a.detached));
    }
    std::printf("(x10 more maps: x10 is linear, x100 quadratic.)\n");
}
}

int main(int argc, char** argv)
{
    std::vector<size_t> counts = { 0, 100, 1000, 10000 };
    int repeat = 3;
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp(argv[i], "--counts") == 0)
        {
            counts.clear();
            for (const char* p = argv[i + 1]; *p;)
            {
                char* end = NULL;
                counts.push_back(std::strtoul(p, &end, 10));
                p = *end == ',' ? end + 1 : end;
                if (end == p && *p)
                    break;
            }
        }
        else if (std::strcmp(argv[i], "--repeat") == 0)
            repeat = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--only") == 0)
            only = argv[i + 1];
    }

    wxApp::SetInstance(new BenchApp);
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "the toolkit could not be initialised (is DISPLAY set?)\n");
        return 1;
    }
    wxEventLoopBase* loop = wxTheApp->GetTraits()->CreateEventLoop();
    wxEventLoopBase::SetActive(loop);

    int status = 0;
    if (!only.empty())
    {
        const size_t count = counts.back();
        Folder folder(count);
        const wxString previous = wxGetCwd();
        wxSetWorkingDirectory(folder.Path());
        status = RunOnly(only, folder, count);
        wxSetWorkingDirectory(previous);
    }
    else
    {
        std::vector<Figures> all;
        for (size_t i = 0; i < counts.size(); i++)
        {
            Folder folder(counts[i]);
            const wxString previous = wxGetCwd();
            wxSetWorkingDirectory(folder.Path());
            // The largest folders take long: one run of each is enough there.
            all.push_back(Measure(folder, counts[i], counts[i] >= 5000 ? 1 : repeat));
            wxSetWorkingDirectory(previous);
        }
        Print(all);
    }

    wxEventLoopBase::SetActive(NULL);
    delete loop;
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
