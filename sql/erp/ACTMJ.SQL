CREATE TABLE [dbo].[ACTMJ] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MJ001] [varchar](10) NOT NULL,
	[MJ002] [char](4) NOT NULL,
	[MJ003] [varchar](20) NOT NULL,
	[MJ005] [varchar](6) NOT NULL,
	[MJ006] [numeric](8, 4) NULL,
	CONSTRAINT [PK_ACTMJ] PRIMARY KEY CLUSTERED ([MJ001], [MJ002], [MJ003], [MJ005]) ON [PRIMARY]
) ON [PRIMARY]
GO
