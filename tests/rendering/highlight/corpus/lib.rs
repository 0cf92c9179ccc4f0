use std::collections::HashMap;

#[derive(Debug, Clone)]
pub struct Cache<'a> { map: HashMap<&'a str, u32> }

impl<'a> Cache<'a> {
    pub fn get(&self, key: &str) -> Option<&u32> { self.map.get(key) }
}
fn main() { println!("{:?}", vec![1u8, 2, 3]); }
