#pragma once
// An entity of a scene: a name, a tag, an active flag, a transform in a hierarchy, its
// behaviours and the plain components it carries.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Components.h"
#include "platform/Physics.h"
#include "platform/Widget.h"

class World;

class Entity {
public:
    std::string name;
    std::string tag;

    EntityId Id() const { return id; }
    World& GetWorld() const { return *world; }

    // Active flag of its own, and active in the hierarchy (it and all its parents active).
    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy && !dying; }
    void SetActive(bool on);
    bool IsResident() const { return resident; }
    void MarkResident();  // survives scene loads (a root entity; a child is made a root first)
    bool IsDying() const { return dying; }
    double CreatedAt() const { return createdAt; }  // game time; effects play from it

    // Hierarchy.
    Entity* Parent() const;
    int ChildCount() const { return static_cast<int>(children.size()); }
    Entity* GetChild(int i) const;
    Entity* FindChild(std::string_view childName) const;
    Entity* FindBelow(std::string_view path) const;  // "Child/Grandchild"
    void SetParent(Entity* parent, bool keepWorldPose = true);

    // Transform. Local values are relative to the parent; world values are absolute.
    Vec3 localPosition;
    Quat localRotation;
    Vec3 localScale{1, 1, 1};

    Vec3 Position() const;
    void SetPosition(const Vec3& p);
    Quat Rotation() const;
    void SetRotation(const Quat& q);
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(const Vec3& deg) { SetRotation(Quat::Euler(deg)); }
    Vec3 LossyScale() const;
    void WorldPose(Vec3& position, Quat& rotation, Vec3& scale) const;  // the three at once
    Vec3 Forward() const { return Rotation() * kVecForward; }
    Vec3 Right() const { return Rotation() * kVecRight; }
    Vec3 Up() const { return Rotation() * kVecUp; }
    void Translate(const Vec3& delta, bool worldSpace);
    void Rotate(const Vec3& axis, float degrees, bool worldSpace);
    // Turn so that forward points at target, up as near to world up as possible.
    void LookAt(const Vec3& target, const Vec3& up = kVecUp);
    Vec3 TransformPoint(const Vec3& local) const;

    // Behaviours.
    const std::vector<std::unique_ptr<Behaviour>>& Behaviours() const { return behaviours; }
    Behaviour* FindBehaviour(const std::string& typeName) const;
    template <class T>
    T* Get() const {
        for (const auto& b : behaviours) {
            if (T* t = dynamic_cast<T*>(b.get())) {
                return t;
            }
        }
        return nullptr;
    }

    // Components. A physics body needs a collider.
    std::optional<BodyDesc> body;
    std::optional<ColliderDesc> collider;
    std::optional<Animator> animator;
    std::optional<MeshRenderer> mesh;
    std::optional<Camera> camera;
    std::optional<Widget> widget;

    // Rigid body access (no effect without a dynamic body).
    Vec3 Velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(const Vec3& w);
    void AddForce(const Vec3& f);   // continuous-force mode, next physics step
    void AddTorque(const Vec3& t);
    void SetColliderEnabled(bool on);
    bool ColliderEnabled() const { return collider && collider->enabled; }

    // Animation parameters (no effect without an animator).
    void SetBool(const std::string& param, bool value);
    void SetInteger(const std::string& param, int value);
    void Play(const std::string& state);
    void SetAnimatorEnabled(bool on);

private:
    bool ParentPose(Vec3& position, Quat& rotation, Vec3& scale) const;
    friend class World;

    World* world = nullptr;
    EntityId id;
    EntityId parent;
    std::vector<EntityId> children;
    bool activeSelf = true;
    bool activeInHierarchy = false;
    bool resident = false;
    bool dying = false;
    bool inBuild = false;  // made in a build not yet finished: woken with its batch
    double createdAt = 0;
    int physicsHandle = -1;
    BodyKind physicsKind = BodyKind::Static;
    // World pose worked out once in a physics step (poseStep), for the step's own use, with
    // what it was worked out from: when those are the same bit for bit, so is the pose.
    uint64_t poseStep = 0;
    uint64_t poseChangedAt = 0;  // the step in which the pose last changed
    Vec3 stepPosition;
    Quat stepRotation;
    Vec3 stepScale;
    EntityId poseParent;
    Vec3 poseLocalPosition;
    Quat poseLocalRotation;
    Vec3 poseLocalScale;
    Vec3 pushedPosition;  // last pose given to the physics object
    Quat pushedRotation;
    Vec3 pushedScale;
    std::vector<std::unique_ptr<Behaviour>> behaviours;
};
