/* 公司資料 */
CREATE TABLE [dbo].[CMSML] (
	[ML001] [varchar](10) NOT NULL,
	[ML002] [varchar](10) NULL,
	[ML003] [varchar](50) NULL,
	[ML004] [varchar](100) NULL,
	[ML005] [varchar](30) NULL,
	[ML006] [varchar](100) NULL,
	[ML007] [varchar](10) NULL,
	[ML008] [varchar](20) NULL,
	[ML009] [varchar](20) NULL,
	[ML010] [varchar](9) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_CMSML] PRIMARY KEY CLUSTERED ([ML001]) ON [PRIMARY]
) ON [PRIMARY]
GO
