/* 品號: stock items (MB019 "Y") kept in W01 (MB017), 100 of each there */
INSERT INTO INVMB (MB001,MB002,MB003,MB004,MB017,MB019,MB025,MB047,MB064,MB065,MB089,COMPANY,CREATOR,CREATE_DATE,FLAG)
VALUES ('A001','原子筆','藍色 0.5mm','支','W01','Y','P',100,100,6000,0,'DEMO','ADMIN','{TODAY}',1),
       ('A002','筆記本','A5 橫線','本','W01','Y','P',250,100,15000,0,'DEMO','ADMIN','{TODAY}',1),
       ('A003','保溫杯','不鏽鋼 500ml','個','W01','Y','P',525,100,30000,0,'DEMO','ADMIN','{TODAY}',1)
GO
