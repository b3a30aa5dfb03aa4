CREATE TABLE [dbo].[PALMF] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MF001] [varchar](10) NOT NULL,
	[MF002] [varchar](10) NOT NULL,
	[MF003] [numeric](20, 6) NULL,
	CONSTRAINT [PK_PALMF] PRIMARY KEY CLUSTERED ([MF001], [MF002]) ON [PRIMARY]
) ON [PRIMARY]
GO
