interface User { id: number; name: string }
enum Role { Admin = "admin", Guest = "guest" }
class Store<T extends User> {
  private items = new Map<number, T>();
  get(id: number): T | undefined { return this.items.get(id); }
}
const re = /^[a-z]+\d*$/gi;
