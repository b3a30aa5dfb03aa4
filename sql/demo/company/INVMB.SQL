/* 品號 */
INSERT INTO INVMB (MB001,MB002,MB003,MB004,MB025,MB047,COMPANY,CREATOR,CREATE_DATE,FLAG)
VALUES ('A001','原子筆','藍色 0.5mm','支','P',100,'DEMO','ADMIN','{TODAY}',1),
       ('A002','筆記本','A5 橫線','本','P',250,'DEMO','ADMIN','{TODAY}',1),
       ('A003','保溫杯','不鏽鋼 500ml','個','P',525,'DEMO','ADMIN','{TODAY}',1)
GO
