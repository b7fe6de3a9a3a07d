#pragma once
// Scenes: a named tree of nodes that is built when opened and ends as a whole. The scene manager
// opens scenes by name, at once or in the background with a progress value, and keeps one
// persistent tree (for the few objects that live for the whole run).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/node.h"
#include "platform/renderer.h"

namespace tb {

class Engine;

class Scene {
  public:
    Scene(std::string name, Engine& engine);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    Node& root() { return *root_; }
    Engine& engine() const { return *engine_; }
    Camera camera;

    // Starts components that have not started, then updates every enabled component of an active
    // node, in tree order. Components added during the pass wait for the next frame.
    void UpdateComponents(float dt);
    // Advances particle emitters.
    void UpdateParticles(float dt);
    // Makes room for `count` live emitters, so that gathering them at a busy moment does not
    // allocate.
    void ReserveEmitters(size_t count) { emitters_.reserve(count); }
    // Removes destroyed nodes, calling OnDestroy on their components first.
    void PurgeDestroyed();
    // Calls OnDestroy on every component (the scene is ending).
    void End();
    // Appends the visible renderables of active nodes in drawing order.
    void CollectDrawCommands(std::vector<DrawCommand>& out) const;

  private:
    friend class Node;
    friend class Component;
    static constexpr size_t kBeforeAll = static_cast<size_t>(-1);
    static void PurgeNode(Node& node);
    void Gather(Node& node, size_t oldStart);
    // Where a component sits in pass_, or kBeforeAll when it is not there.
    size_t SlotOf(const Component& component) const;
    // Hands a dozing component the frames it let pass, up to and including pass `through`.
    void GiveBackFrames(Component& component, uint64_t through);
    // Drops the frames of the journal that no dozing component still needs.
    void TrimJournal();

    std::string name_;
    Engine* engine_;
    std::unique_ptr<Node> root_;
    // The components that take part in a frame, in tree order: those of active nodes that have
    // not started yet or have an Update. Gathered again only after the tree, a node's activity
    // or its components changed; between changes every frame reuses it.
    std::vector<Component*> pass_;
    std::vector<Component*> gathered_;  // the next pass_ while it is gathered
    // Beside each entry of pass_ (and gathered_): whether it dozes, so that the pass steps over
    // it without reading the component.
    std::vector<uint8_t> passAsleep_;
    std::vector<uint8_t> gatheredAsleep_;
    // The entries of pass_ awake when the pass began (worked out again after a doze, a rouse
    // or a gathering), so that a pass where most of the list dozes calls the few others
    // without stepping over the rest. A component roused during the pass ahead of the entry
    // being called sends the rest of the pass back to the marks.
    std::vector<uint32_t> passAwake_;
    bool awakeStale_ = true;
    bool rousedAhead_ = false;
    int unstarted_ = 0;  // of pass_, those that have not started
    // The passes so far, and the length of each since journalFirst_ (for the dozing components,
    // who are handed them when roused).
    uint64_t passes_ = 0;
    uint64_t journalFirst_ = 1;
    std::vector<float> journal_;
    // While the pass calls its components: the entry of pass_ being called (kBeforeAll while
    // they start), so that a component roused meanwhile knows whether its turn is to come.
    bool passRunning_ = false;
    size_t passAt_ = kBeforeAll;
    // The nodes with a particle emitter under active parents, in tree order, gathered the same
    // way.
    std::vector<Node*> emitters_;
    bool ended_ = false;
    bool purgePending_ = false;  // a node of this scene was destroyed since the last purge
    bool treeChanged_ = true;    // pass_ needs gathering again
    bool emittersChanged_ = true;
};

// A scene being opened in the background. `progress` grows from 0 towards 0.9 while loading and
// is 1 once the scene has replaced the previous one.
struct SceneLoad {
    std::string sceneName;
    float progress = 0;
    bool isDone = false;
    bool allowSceneActivation = true;
};

using SceneBuilder = std::function<void(Scene&)>;

class SceneManager {
  public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();

    // Scenes are registered once with the code that builds them; the order of registration is
    // their build index.
    void Register(std::string name, SceneBuilder builder);
    bool Has(std::string_view name) const;
    int BuildIndex(std::string_view name) const;  // -1 when unknown

    // Opens a scene at the end of the current frame (or at once when none is open). Unknown
    // names are refused (false) and logged.
    bool LoadScene(std::string_view name);
    // Opens a scene in the background: its progress rises over a few frames, then it replaces
    // the current scene at the end of a frame. Returns nullptr for an unknown name.
    std::shared_ptr<SceneLoad> LoadSceneAsync(std::string_view name);

    Scene* Active() { return active_.get(); }
    // Objects that survive scene changes live under this root.
    Scene& Persistent() { return *persistent_; }

    // Called by the engine at the end of each frame: advances a background load and performs a
    // pending scene change.
    void EndOfFrame();

  private:
    void Open(const std::string& name);

    Engine& engine_;
    std::vector<std::pair<std::string, SceneBuilder>> builders_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::string pending_;
    std::shared_ptr<SceneLoad> load_;
};

}  // namespace tb
