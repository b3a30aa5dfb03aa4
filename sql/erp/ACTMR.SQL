CREATE TABLE [dbo].[ACTMR] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MR001] [varchar](6) NOT NULL,
	[MR002] [varchar](20) NULL,
	CONSTRAINT [PK_ACTMR] PRIMARY KEY CLUSTERED ([MR001]) ON [PRIMARY]
) ON [PRIMARY]
GO
